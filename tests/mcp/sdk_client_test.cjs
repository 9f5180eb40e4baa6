// minutari-mcp driven by a client nobody here wrote: the official MCP TypeScript SDK's, over stdio, on a
// seeded demo library. Every tool is called; the SDK checks each structured result against the tool's output
// schema, and this script checks the answers against the database itself.
//
//   node sdk_client_test.cjs <minutari-mcp> <demo_library_probe> <folder holding the installed SDK>
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { createRequire } = require('node:module');

const [server, seeder, sdkFolder] = process.argv.slice(2);
const sdk = createRequire(path.join(path.resolve(sdkFolder), 'package.json'));
const { Client } = sdk('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = sdk('@modelcontextprotocol/sdk/client/stdio.js');

// Rows of a query, read with Python's sqlite3 module: an independent reader of the same file.
function rows(database, sql, ...parameters) {
  const reader = 'import json, sqlite3, sys\n' +
    'connection = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)\n' +
    'print(json.dumps(connection.execute(sys.argv[2], json.loads(sys.argv[3])).fetchall()))';
  const out = execFileSync('/usr/bin/python3', ['-c', reader, database, sql, JSON.stringify(parameters)]);
  return JSON.parse(out.toString());
}

// Runs one statement on the file as another program writing to the library would.
function write(database, sql, ...parameters) {
  const writer = 'import json, sqlite3, sys\n' +
    'connection = sqlite3.connect(sys.argv[1])\n' +
    'connection.execute(sys.argv[2], json.loads(sys.argv[3]))\n' +
    'connection.commit()';
  execFileSync('/usr/bin/python3', ['-c', writer, database, sql, JSON.stringify(parameters)]);
}

async function call(client, name, args) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, undefined, `${name} failed: ${JSON.stringify(result.content)}`);
  assert.equal(result.content[0].type, 'text');
  assert.ok(result.content[0].text.length > 0);
  return result.structuredContent;
}

async function main(folder) {
  // Only what assistant clients pass a server (the SDK's default environment), with a home of our own: the
  // server finds the library and the settings in their default places below it.
  const env = { HOME: folder };
  for (const name of ['LOGNAME', 'PATH', 'SHELL', 'TERM', 'USER']) {
    if (process.env[name] !== undefined) env[name] = process.env[name];
  }
  const database = execFileSync(seeder, { env }).toString().trim();
  assert.equal(database, path.join(folder, '.local', 'share', 'Minutari', 'demo', 'db.sqlite'));
  const settings = path.join(folder, '.config', 'Minutari');
  fs.mkdirSync(settings, { recursive: true });
  fs.writeFileSync(path.join(settings, 'Minutari.conf'), '[General]\nMnutaDemoMode=true\n');

  const client = new Client({ name: 'minutari-sdk-test', version: '1.0.0' });
  const transport = new StdioClientTransport({ command: server, args: [], env, stderr: 'pipe' });
  let stderr = '';
  transport.stderr.on('data', (chunk) => { stderr += chunk; });
  const stderrEnded = new Promise((resolve) => transport.stderr.on('end', resolve));
  await client.connect(transport);
  try {
    assert.equal(client.getServerVersion().name, 'minutari-mcp');
    assert.ok(client.getServerCapabilities().tools);
    await client.ping();

    const tools = (await client.listTools()).tools.map((tool) => tool.name).sort();
    assert.deepEqual(tools, ['get_meeting', 'get_transcript', 'list_action_points', 'list_meetings', 'search_meetings']);

    // list_meetings: every meeting, newest first.
    const stored = rows(database, 'SELECT id, started_at FROM meetings');
    assert.ok(stored.length > 0, 'the demo library has meetings');
    const listed = await call(client, 'list_meetings', { limit: 500 });
    assert.equal(listed.total, stored.length);
    assert.deepEqual(listed.meetings.map((m) => m.id).sort(), stored.map(([id]) => id).sort());
    const starts = listed.meetings.map((m) => Date.parse(m.started_at) / 1000);
    const byId = new Map(stored);
    listed.meetings.forEach((m, i) => assert.equal(starts[i], byId.get(m.id), `start of ${m.id}`));
    assert.deepEqual(starts, [...starts].sort((a, b) => b - a));

    // get_meeting: the newest meeting with action points, field by field.
    const [[withActions]] = rows(database,
      'SELECT m.id FROM meetings m JOIN action_points a ON a.meeting_id = m.id ORDER BY m.started_at DESC LIMIT 1');
    const meeting = await call(client, 'get_meeting', { meeting_id: withActions });
    const [[title, summary, appName]] = rows(database, 'SELECT title, summary, app_name FROM meetings WHERE id = ?', withActions);
    assert.equal(meeting.title, title ?? '');
    assert.equal(meeting.summary, summary);
    assert.equal(meeting.application, appName ?? '');
    assert.deepEqual(meeting.action_points.map((a) => [a.id, a.text, a.assignee, a.done]),
      rows(database, 'SELECT id, text, assignee, done FROM action_points WHERE meeting_id = ? ORDER BY id', withActions)
        .map(([id, text, assignee, done]) => [id, text, assignee, done !== 0]));
    assert.deepEqual(meeting.tags.sort(), rows(database,
      'SELECT t.name FROM tags t JOIN meeting_tags mt ON mt.tag_id = t.id WHERE mt.meeting_id = ?', withActions)
      .map(([name]) => name).sort());

    // get_transcript: page by page, the whole transcript in order.
    const [[longest]] = rows(database, 'SELECT meeting_id FROM segments GROUP BY meeting_id ORDER BY count(*) DESC LIMIT 1');
    const expected = rows(database, 'SELECT start_ms, speaker, text FROM segments WHERE meeting_id = ? ORDER BY start_ms, id', longest);
    const read = [];
    let cursor;
    let pages = 0;
    do {
      const page = await call(client, 'get_transcript', { meeting_id: longest, limit: 5, ...(cursor ? { cursor } : {}) });
      read.push(...page.segments.map((s) => [s.start_ms, s.speaker, s.text]));
      cursor = page.next_cursor;
      pages += 1;
    } while (cursor && pages <= expected.length);
    assert.ok(pages > 1, 'the transcript came in pages');
    assert.deepEqual(read, expected.map(([start, speaker, text]) => [start, speaker ?? '', text]));

    // search_meetings: the rarest word of one transcript line finds that line.
    const [, , line] = expected[Math.floor(expected.length / 2)];
    const uses = (candidate) => rows(database, 'SELECT count(*) FROM segments WHERE text LIKE ?', `%${candidate}%`)[0][0];
    const word = line.split(/[^\p{L}]+/u).filter((w) => w.length > 3)
      .map((w) => [uses(w), w]).sort((a, b) => a[0] - b[0])[0][1];
    const found = await call(client, 'search_meetings', { query: word, limit: 100 });
    assert.ok(found.passages.some((p) => p.meeting_id === longest && p.text === line),
      `"${word}" finds its line: ${JSON.stringify(found.passages.slice(0, 3))}`);

    // list_action_points: the open ones, each once.
    const open = rows(database, 'SELECT id FROM action_points WHERE done = 0').map(([id]) => id).sort((a, b) => a - b);
    const actions = await call(client, 'list_action_points', { limit: 500 });
    assert.deepEqual(actions.action_points.map((a) => a.id).sort((a, b) => a - b), open);

    // Bad arguments are a tool error, not a protocol failure.
    const refused = await client.callTool({ name: 'get_meeting', arguments: { meeting_id: 'no-such-meeting' } });
    assert.equal(refused.isError, true);
    assert.match(refused.content[0].text, /No meeting has the id "no-such-meeting"/);

    // A meeting row another program wrote with a start that is no time cannot be read: it is left out of
    // every answer with its passages and action points, and the rest is answered.
    const [[broken]] = rows(database, 'SELECT m.id FROM meetings m WHERE EXISTS (SELECT 1 FROM action_points a ' +
      'WHERE a.meeting_id = m.id AND a.done = 0) AND EXISTS (SELECT 1 FROM segments s WHERE s.meeting_id = m.id) LIMIT 1');
    write(database, "UPDATE meetings SET started_at = 'soon' WHERE id = ?", broken);
    const others = stored.map(([id]) => id).filter((id) => id !== broken).sort();
    assert.deepEqual((await call(client, 'list_meetings', { limit: 500 })).meetings.map((m) => m.id).sort(), others);
    const stillOpen = await call(client, 'list_action_points', { limit: 500 });
    assert.deepEqual(stillOpen.action_points.map((a) => a.id).sort((a, b) => a - b),
      rows(database, 'SELECT id FROM action_points WHERE done = 0 AND meeting_id <> ? ORDER BY id', broken).map(([id]) => id));
    const [[brokenLine]] = rows(database, 'SELECT text FROM segments WHERE meeting_id = ? ORDER BY start_ms LIMIT 1', broken);
    const brokenWord = brokenLine.split(/[^\p{L}]+/u).filter((w) => w.length > 3)
      .map((w) => [uses(w), w]).sort((a, b) => a[0] - b[0])[0][1];
    const searched = await call(client, 'search_meetings', { query: brokenWord, limit: 100 });
    assert.ok([...searched.meetings, ...searched.passages.map((p) => ({ id: p.meeting_id }))].every((m) => m.id !== broken),
      `"${brokenWord}" finds nothing of the unreadable meeting: ${JSON.stringify(searched).slice(0, 300)}`);
    const unreadable = await client.callTool({ name: 'get_meeting', arguments: { meeting_id: broken } });
    assert.equal(unreadable.isError, true);
    assert.match(unreadable.content[0].text, /No meeting has the id/);
  } catch (error) {
    error.message += `\nserver stderr:\n${stderr}`;
    throw error;
  } finally {
    await client.close();
  }
  // The server's log names what it left out, at the default level.
  await stderrEnded;
  assert.match(stderr, /a row was left out, it cannot be read: column 1 \(started_at\): expected INTEGER, found TEXT/,
    `server stderr:\n${stderr}`);
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'minutari-mcp-sdk-'));
main(folder)
  .then(() => console.log('minutari-mcp passed the SDK client test'))
  .catch((error) => { console.error(error); process.exitCode = 1; })
  .finally(() => fs.rmSync(folder, { recursive: true, force: true }));
