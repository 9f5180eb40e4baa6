#include "core/demo/seed.hpp"

namespace minutari::demo {
namespace {

constexpr MeetingApp zoom{"Zoom", "us.zoom.Zoom"};
constexpr MeetingApp google_meet{"Google Meet", "com.google.Chrome"};
constexpr MeetingApp slack{"Slack", "com.slack.Slack"};
constexpr MeetingApp teams{"Microsoft Teams", "com.github.IsmaelMartinez.teams_for_linux"};
constexpr MeetingApp telegram{"Telegram Desktop", "org.telegram.desktop"};

constexpr std::string_view claude_haiku = "anthropic-claude-haiku-4-5";
constexpr std::string_view gpt_4o_mini = "openai-gpt-4o-mini";
constexpr std::string_view local_qwen = "local-qwen2.5-3b-instruct-q4_k_m";

const std::vector<SeedRecord>& table() {
  static const std::vector<SeedRecord> records = {
      {
          .key = "demo-01",
          .title = "Q3 Regolith Wheat Procurement",
          .app = zoom,
          .window_title = "Zoom Meeting",
          .folder = "Procurement",
          .tags = {"budget", "harvest-2042"},
          .summary = "Reviewed the Ares Grain Exchange offer for Q3 regolith-wheat futures (opened at 42 "
                     "credits/bushel).\n\n"
                     "- Counter at **40 credits**, contingent on a **dust-storm clause** that floats the price back "
                     "down if visibility stays degraded for 10+ sols.\n"
                     "- Commit to the **full quarter** so the exchange has a firm number for their board.\n"
                     "- Keep the **Phobos freight transfer fee itemized** separately from the bushel price.\n"
                     "- Waiting and skipping the window risks a **two-month feed gap** for the dairy herd — not "
                     "viable.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Speaker 1", "Okay, the Ares Grain Exchange came back on the regolith-wheat futures. They want to "
                                "lock Q3 at forty-two credits a bushel."},
                  {"Speaker 2", "Forty-two. Last cycle we paid thirty-eight."},
                  {"Speaker 1", "Last cycle there wasn't a dust storm sitting over Tharsis for six weeks."},
                  {"Speaker 2", "Right, the storm. Did they actually factor the storm, or did they just hear the "
                                "word storm and add four credits?"},
                  {"Speaker 1", "Both, probably. But the hydroponic lines held, so supply isn't as tight as "
                                "they're pricing it."},
                  {"Speaker 2", "So we push back."},
                  {"Speaker 1", "I'd push to forty, and I'd ask for a dust-storm clause: if visibility drops below "
                                "normal for more than ten sols, the price floats back down."},
                  {"Speaker 2", "I like the clause. They'll hate the clause."},
                  {"Speaker 1", "They'll hate it and then they'll sign it, because nobody else is moving wheat "
                                "this window."},
                  {"Speaker 2", "What's our exposure if we just don't buy and wait for the next launch?"},
                  {"Speaker 1", "Two months of feed gap. The dairy herd doesn't care about our negotiating "
                                "position."},
                  {"Speaker 2", "No, Dasha would have my head. Fine — forty, with the clause, and we commit to "
                                "the full quarter so they have a number to take to their board."},
                  {"Speaker 1", "That I can sell them. I'll also get the freight quote separately. Last time they "
                                "buried the Phobos transfer fee inside the bushel price."},
                  {"Speaker 2", "Good catch. Keep the freight line itemized."},
                  {"Speaker 1", "Will do. I'll have the revised term sheet back to you by end of sol."},
                  {"Speaker 2", "Perfect. And nice work spotting the freight thing."},
              },
          .action_points =
              {
                  {"Send revised term sheet: 40 credits/bushel with a dust-storm clause", "Priya", false},
                  {"Get the freight quote with the Phobos transfer fee itemized separately", "Priya", true},
                  {"Confirm full-quarter commitment volume against the dairy feed plan", "Me", false},
              },
          .speaker_suggestions =
              {
                  {"Speaker 1", "Priya",
                   "Speaks for the procurement desk throughout and quotes the exchange's vendor terms.", 0.92},
                  {"Speaker 2", "Me", "Approves the budget and refers to the dairy herd as theirs to feed.", 0.84},
              },
          .days_ago = 7,
          .hour = 11,
          .minute = 30,
      },
      {
          .key = "demo-02",
          .title = "Potato Export Window — Phobos & Deimos",
          .app = google_meet,
          .window_title = "Meet — Potato Export",
          .folder = "Sales & Logistics",
          .tags = {"logistics", "Phobos", "Deimos"},
          .summary = "Planned the potato shipments to both moons around the next transfer window and the limits of "
                     "the cold hold.\n\n"
                     "- Phobos gets **eighteen tonnes** on the first shuttle; Deimos gets **twelve tonnes** on the "
                     "second.\n"
                     "- The **cold hold** on the shuttle only fits twenty tonnes, so the two orders cannot ship "
                     "together.\n"
                     "- Seed potatoes for the Deimos co-op go in **sealed crates** to pass their quarantine check.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Tomas", "The transfer window to the moons opens in nine sols, and both stations have put in "
                            "potato orders."},
                  {"Me", "How big are they this time?"},
                  {"Tomas", "Phobos wants eighteen tonnes. Deimos asked for twelve, plus a crate of seed potatoes "
                            "for their own co-op."},
                  {"Amara", "The shuttle's cold hold takes twenty tonnes at most. We can't put both on one run."},
                  {"Me", "Then we split it. Which station needs it first?"},
                  {"Tomas", "Phobos. Their cafeteria is down to dehydrated stock, and the miners are complaining "
                            "loudly."},
                  {"Amara", "So Phobos on the first shuttle, Deimos on the second, four sols later."},
                  {"Me", "Does the second shuttle still catch the window?"},
                  {"Amara", "Just. If it slips by more than a sol we wait another twenty-six days."},
                  {"Tomas", "Deimos will accept a short slip. They have greenhouse stock for about a month."},
                  {"Me", "What about the seed potatoes? Didn't their quarantine bounce our crates last year?"},
                  {"Amara", "It did. Loose soil on the tubers. This time they go in sealed crates, washed and "
                            "certified."},
                  {"Tomas", "I'll get the certificate from the lab before we load anything."},
                  {"Me", "Good. And the price stays at the contract rate for both moons?"},
                  {"Tomas", "Same rate, yes. Freight is on them this quarter."},
                  {"Me", "Then let's book both shuttles today before the slots go."},
              },
          .action_points =
              {
                  {"Book cold-hold slots on both shuttles for the transfer window", "Amara", true},
                  {"Get the quarantine certificate for the Deimos seed potatoes", "Tomas", false},
                  {"Confirm delivery dates with the Phobos cafeteria", "Me", false},
              },
          .days_ago = 4,
          .hour = 15,
          .minute = 30,
      },
      {
          .key = "demo-03",
          .title = "Morning Standup — Dairy Crew",
          .app = slack,
          .window_title = "dairy-crew (huddle)",
          .folder = "Team & People",
          .tags = {"HR"},
          .summary = "Daily check-in of the dairy crew: milk yield, a sick cow and the rota for the coming week.\n\n"
                     "- Yield is **up four percent** since the new feed mix.\n"
                     "- Cow **Number 31** is off her feed and stays in the sick pen until the vet call.\n"
                     "- Lin covers the **night milking** on Thursday; Kofi swaps to mornings.\n"
                     "- The cheese cave asks for **more milk** next week; the numbers come tomorrow.",
          .summary_source = gpt_4o_mini,
          .segments =
              {
                  {"Me", "Morning, everyone. Quick round, please. Dasha, you first."},
                  {"Dasha", "Yield is up four percent since we switched to the new feed mix. The herd likes it."},
                  {"Me", "That's better than I expected. Any problems?"},
                  {"Dasha", "Number 31 is off her feed. She's in the sick pen and I'd like the vet to see her."},
                  {"Me", "Put her on tomorrow's vet call. Kofi?"},
                  {"Kofi", "The second milking robot threw a pressure fault twice yesterday. I reset it both times."},
                  {"Me", "Did the fault come back this morning?"},
                  {"Kofi", "Not yet. I've ordered a spare valve in case it does."},
                  {"Lin", "Can I raise the rota? I need Thursday morning off for the clinic."},
                  {"Me", "Who can take Thursday morning?"},
                  {"Kofi", "I can, if Lin takes my night milking instead."},
                  {"Lin", "Deal. Night milking on Thursday is mine."},
                  {"Dasha", "Please write it on the board, last time nobody knew who was on."},
                  {"Me", "I'll update the rota in the channel right after this."},
                  {"Kofi", "One more thing: the cheese cave wants more milk next week."},
                  {"Me", "Let's talk about that tomorrow with the numbers. Thanks, everyone."},
              },
          .action_points =
              {
                  {"Add cow Number 31 to tomorrow's vet call", "Dasha", true},
                  {"Update the rota: Lin on Thursday night milking, Kofi on Thursday morning", "Me", false},
                  {"Fit the spare valve if the milking robot faults again", "Kofi", false},
              },
          .days_ago = 1,
          .hour = 8,
          .minute = 30,
      },
      {
          .key = "demo-04",
          .title = "Sprint Planning — Tractor Fleet",
          .app = teams,
          .window_title = "Tractor Fleet Planning | Microsoft Teams",
          .folder = "Operations",
          .tags = {"ops", "harvest-2042"},
          .summary = "Planned the next two weeks of tractor fleet work before the harvest starts.\n\n"
                     "- **Three of eight tractors** need new tracks before harvest.\n"
                     "- The **autonomy update** waits until after harvest; nobody wants new software in the "
                     "fields now.\n"
                     "- Ravi builds a **charging schedule** so no more than two tractors charge at once.\n"
                     "- Hanna checks the **dust filters** on the whole fleet.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Me", "Harvest starts in sixteen sols, so this sprint is about getting the fleet ready."},
                  {"Ravi", "Eight tractors. Five are fine. Three need new tracks, the regolith chewed them up."},
                  {"Me", "Do we have tracks in stock?"},
                  {"Ravi", "Two sets. The third is on the spare-parts order, it should land next week."},
                  {"Hanna", "Then I'd fit the two sets now and keep the third tractor for light work."},
                  {"Me", "Agreed. What about the autonomy update the vendor keeps pushing?"},
                  {"Ravi", "I'd rather not put new software on the tractors two weeks before harvest."},
                  {"Hanna", "Same. Last time an update made one of them drive in circles around Dome 2."},
                  {"Me", "Then it waits until after harvest. I'll tell the vendor."},
                  {"Ravi", "The bigger risk is charging. If all eight charge at night we trip the grid."},
                  {"Me", "Can we stagger them?"},
                  {"Ravi", "Two at a time, three-hour slots. I'll build a schedule."},
                  {"Hanna", "And I want to check every dust filter. The storm left them full of fines."},
                  {"Me", "How long for the whole fleet?"},
                  {"Hanna", "Two days if nothing is broken. I'll start tomorrow."},
                  {"Me", "Good. Tracks, charging, filters. That's the sprint."},
              },
          .action_points =
              {
                  {"Fit the two spare track sets", "Ravi", true},
                  {"Build a charging schedule with at most two tractors at once", "Ravi", false},
                  {"Check and clean the dust filters on all eight tractors", "Hanna", false},
              },
          .days_ago = 3,
          .hour = 10,
          .minute = 0,
      },
      {
          .key = "demo-05",
          .title = "Water Allocation — Valles Marineris Aquifer",
          .app = zoom,
          .window_title = "Zoom Meeting — Aquifer Allocation",
          .folder = "Operations",
          .tags = {"water", "urgent"},
          .summary = "Negotiated the farm's share of the aquifer after the pump station lost a third of its "
                     "output.\n\n"
                     "- The colony cuts every farm's allocation by **fifteen percent** for the next forty sols.\n"
                     "- The greenhouses keep **full drip irrigation**; the open regolith fields take the cut.\n"
                     "- Mateo sends the **daily meter readings** to the water board.\n"
                     "- A plan for a **twenty percent cut** is drafted in case the repair runs late.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Ingrid", "Thanks for joining. The aquifer pump station lost a third of its output on Tuesday."},
                  {"Me", "How long until it's repaired?"},
                  {"Ingrid", "The board says forty sols. Until then every farm loses fifteen percent of its "
                             "allocation."},
                  {"Mateo", "Fifteen percent hurts. We're in the middle of the wheat's flowering."},
                  {"Me", "Can we choose where the cut lands?"},
                  {"Ingrid", "Within your own farm, yes. The board only checks the total at your meter."},
                  {"Mateo", "Then the greenhouses keep full drip. The open fields can take the whole cut."},
                  {"Me", "Will the field wheat survive that?"},
                  {"Mateo", "If we water at night and mulch the rows, I think we lose ten percent of the yield, "
                            "not more."},
                  {"Ingrid", "The board will want daily meter readings from you while this lasts."},
                  {"Me", "That's fine. Mateo, can you send them?"},
                  {"Mateo", "Every morning, before the first shift."},
                  {"Ingrid", "And if the repair runs late, the cut may go to twenty percent."},
                  {"Me", "Then we need a plan for twenty as well. Let's draft it this week."},
                  {"Ingrid", "Send it to me and I'll bring it to the board."},
              },
          .action_points =
              {
                  {"Move the full water cut to the open regolith fields", "Mateo", true},
                  {"Send daily meter readings to the water board", "Mateo", false},
                  {"Draft a plan for a twenty percent cut", "Me", false},
              },
          .days_ago = 6,
          .hour = 13,
          .minute = 0,
      },
      {
          .key = "demo-06",
          .title = "Investor Update — Series B (Earth VC)",
          .app = google_meet,
          .window_title = "Meet — Series B Update",
          .folder = "Board & Investors",
          .tags = {"investors", "budget"},
          .summary = "Quarterly update for the Earth investors ahead of the Series B round.\n\n"
                     "- Revenue grew **thirty-one percent**, driven by the Phobos contracts and the cheese exports.\n"
                     "- The investors want a **path to profit** within six quarters before they commit.\n"
                     "- The **signal delay** makes live calls painful; future updates go out as written memos "
                     "first.\n"
                     "- The round is sized at **forty million**, mostly for two new domes.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Eleanor", "Can you hear us? The delay is about eleven minutes today, so let's keep it tidy."},
                  {"Me", "We hear you. I'll go through the numbers and then take questions in one batch."},
                  {"Eleanor", "Perfect."},
                  {"Me", "Revenue grew thirty-one percent this quarter. Most of it comes from the Phobos "
                         "contracts and the cheese exports."},
                  {"Jonas", "And the margin?"},
                  {"Me", "Still negative, but it halved. The greenhouse energy costs came down after the solar "
                         "retrofit."},
                  {"Eleanor", "Our partners will ask one question first: when do you make money?"},
                  {"Me", "Six quarters, if the two new domes are running by next harvest."},
                  {"Jonas", "That's what the forty million is for?"},
                  {"Me", "Mostly. Thirty for the domes, ten for water recycling and working capital."},
                  {"Eleanor", "Six quarters is acceptable if you show the path quarter by quarter."},
                  {"Jonas", "I'd also like to see what happens if the Phobos contracts are not renewed."},
                  {"Me", "Fair. I'll add a downside case to the model."},
                  {"Eleanor", "And honestly, these live calls with the delay are painful. Can you send a memo "
                              "first next time?"},
                  {"Me", "Yes. A written memo a week before, then a short call for questions."},
                  {"Jonas", "That works for us."},
                  {"Eleanor", "Good. Send the updated model and we'll take it to the partners."},
              },
          .action_points =
              {
                  {"Add a downside case without the Phobos contracts to the financial model", "Me", false},
                  {"Send the updated model to Eleanor", "Me", false},
                  {"Switch investor updates to a written memo a week before each call", "Jonas", true},
              },
          .days_ago = 9,
          .hour = 17,
          .minute = 0,
      },
      {
          .key = "demo-07",
          .title = "Quarterly Co-op Review",
          .app = zoom,
          .window_title = "Zoom Meeting — Quarterly Review",
          .folder = "Team & People",
          .tags = {"quarterly"},
          .summary = "Review of the co-op's quarter: harvest numbers, staffing and the members' requests.\n\n"
                     "- The harvest came in at **ninety-four percent** of plan despite the dust storm.\n"
                     "- Two members asked for **shorter night shifts**; a trial starts next quarter.\n"
                     "- The **training budget** doubles so apprentices can certify on the tractors.\n"
                     "- Dasha posts a **job opening** for the dairy crew, which is two people short.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Me", "Welcome to the quarterly review. Let's start with the harvest."},
                  {"Priya", "Ninety-four percent of plan. The storm cost us the last two weeks of the field wheat."},
                  {"Omar", "The greenhouses made up part of it. They were at a hundred and two percent."},
                  {"Me", "That's a good quarter given the storm. Staffing next. Dasha?"},
                  {"Dasha", "We're two people short in the dairy and everyone is tired of night shifts."},
                  {"Me", "What are the members asking for?"},
                  {"Dasha", "Shorter night shifts. Six hours instead of eight, with a handover in between."},
                  {"Omar", "That means hiring at least one more person."},
                  {"Me", "Let's run a trial next quarter and count what it costs."},
                  {"Priya", "I'd also like to double the training budget. The apprentices can't certify on the "
                            "tractors without it."},
                  {"Omar", "Doubling is a lot."},
                  {"Priya", "It's small money against hiring certified drivers from Earth."},
                  {"Me", "I agree with Priya. Let's double it."},
                  {"Dasha", "And please put the shift trial in writing, so people believe it."},
                  {"Me", "I'll send a note to all members this week."},
              },
          .action_points =
              {
                  {"Send the members a note about the night-shift trial", "Me", false},
                  {"Double the training budget in next quarter's plan", "Priya", true},
                  {"Post a job opening for the dairy crew", "Dasha", false},
              },
          .days_ago = 12,
          .hour = 14,
          .minute = 0,
      },
      {
          .key = "demo-08",
          .title = "Dome 7 Greenhouse Retrofit",
          .app = teams,
          .window_title = "Dome 7 Retrofit | Microsoft Teams",
          .folder = "Operations",
          .tags = {"maintenance", "urgent"},
          .summary = "Scoped the retrofit of Dome 7 after a seal failure let the pressure drop overnight.\n\n"
                     "- The **north seal** failed; the dome held at eighty percent pressure and no plants died.\n"
                     "- New **LED grow panels** go in while the dome is empty anyway.\n"
                     "- The crops move to **Dome 4** for three weeks while the work is done.\n"
                     "- Yusuf orders the **seal kit** today; delivery takes five sols.",
          .summary_source = gpt_4o_mini,
          .segments =
              {
                  {"Hanna", "Dome 7 lost pressure overnight. The north seal failed at about two in the morning."},
                  {"Me", "Is everything alive in there?"},
                  {"Hanna", "Yes. It held at eighty percent and the alarms woke the night crew in time."},
                  {"Yusuf", "The seal is fifteen years old. Honestly, the whole dome is due for a retrofit."},
                  {"Me", "What would a retrofit include?"},
                  {"Yusuf", "New seals all round, and while it's empty we could swap the old lamps for LED grow "
                            "panels."},
                  {"Hanna", "The panels would cut the dome's power use by almost half."},
                  {"Me", "Where do the crops go in the meantime?"},
                  {"Hanna", "Dome 4 has space. It's tight, but three weeks is fine."},
                  {"Yusuf", "I can order the seal kit today. Delivery is five sols."},
                  {"Me", "And the panels?"},
                  {"Yusuf", "They're in the warehouse already, left over from the Dome 2 job."},
                  {"Me", "Then let's do it. Move the crops first, then the seals, then the panels."},
                  {"Hanna", "I'll also put a pressure sensor on each seal, so we see the next one coming."},
                  {"Me", "Good idea. Send me the plan when it's ready."},
              },
          .action_points =
              {
                  {"Order the Dome 7 seal kit", "Yusuf", true},
                  {"Move the Dome 7 crops to Dome 4", "Hanna", false},
                  {"Install the LED grow panels from the warehouse", "Yusuf", false},
                  {"Fit a pressure sensor on each seal", "Hanna", false},
              },
          .days_ago = 2,
          .hour = 9,
          .minute = 15,
      },
      {
          .key = "demo-09",
          .title = "Livestock Vet Call — Herd Health",
          .app = telegram,
          .window_title = "Telegram",
          .folder = "Team & People",
          .tags = {"livestock", "urgent"},
          .summary = "Call with the colony vet about cow Number 31 and the health of the whole herd.\n\n"
                     "- Number 31 most likely has a **mild rumen upset** from the new feed mix.\n"
                     "- The vet wants **blood samples** from five more cows to rule out an infection.\n"
                     "- The feed change is **slowed down** over ten sols instead of three.\n"
                     "- Number 31 gets **hay only** for two days; call the vet if her fever passes forty.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Camille", "Hi. I've read your notes about Number 31. How is she this morning?"},
                  {"Me", "Still not eating much. She drinks, and she stands, but she's quiet."},
                  {"Camille", "Any fever?"},
                  {"Me", "Slightly. Thirty-nine and a half this morning."},
                  {"Camille", "When did you change the feed mix?"},
                  {"Me", "Three sols ago, for the whole herd at once."},
                  {"Camille", "That's probably it. A fast change can upset the rumen. Most cows cope, some "
                              "don't."},
                  {"Me", "Should we switch back?"},
                  {"Camille", "Not completely. Go back halfway and move to the new mix over ten sols instead of "
                              "three."},
                  {"Me", "And Number 31 herself?"},
                  {"Camille", "Hay only for two days, plenty of water. Call me if the fever goes over forty."},
                  {"Me", "Is there any chance it's something infectious?"},
                  {"Camille", "Small, but I'd like blood samples from five more cows to be sure."},
                  {"Me", "We can take them today and send them to the lab."},
                  {"Camille", "Great. I'll look at the results tomorrow and call you back."},
              },
          .action_points =
              {
                  {"Take blood samples from five cows and send them to the lab", "Me", false},
                  {"Feed Number 31 hay only for two days and check her fever", "Me", false},
                  {"Slow the feed change down to ten sols", "Camille", false},
              },
          .days_ago = 1,
          .hour = 11,
          .minute = 0,
      },
      {
          .key = "demo-10",
          .title = "Earth Export Sync — Launch Window",
          .app = google_meet,
          .window_title = "Meet — Earth Export Sync",
          .folder = "Sales & Logistics",
          .tags = {"Earth-export", "logistics", "urgent"},
          .summary = "Synced on the Earth export shipment that has to make the next launch window.\n\n"
                     "- The window closes in **twenty-two sols**; the next one is twenty-six months away.\n"
                     "- The cargo is **cheese, freeze-dried berries and seed stock**, about four tonnes.\n"
                     "- Customs on Earth need the **new origin labels** before the cargo is sealed.\n"
                     "- Sven books a **backup slot** on the colony freighter in case the charter falls through.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Tomas", "Twenty-two sols until the launch window closes. After that it's twenty-six months."},
                  {"Me", "So nothing can slip. What's in the cargo?"},
                  {"Mei", "Cheese, freeze-dried berries and seed stock. About four tonnes in total."},
                  {"Me", "Is everything packed?"},
                  {"Mei", "The berries are. The cheese is still aging, it's ready in ten sols."},
                  {"Tomas", "That leaves twelve sols of margin. Tight, but fine."},
                  {"Sven", "The bigger problem is the charter. The operator hasn't confirmed our slot."},
                  {"Me", "How likely is it that they drop us?"},
                  {"Sven", "Not likely, but they've overbooked before."},
                  {"Me", "Then book a backup slot on the colony freighter. It's more expensive, but it flies."},
                  {"Sven", "I'll do that today."},
                  {"Mei", "One more thing: Earth customs changed the origin labels. Everything needs the new "
                          "format."},
                  {"Tomas", "Before the cargo is sealed, I assume."},
                  {"Mei", "Yes. After sealing we'd have to open every crate."},
                  {"Me", "Mei, can you get the new labels printed this week?"},
                  {"Mei", "I'll have them by Friday."},
                  {"Me", "Good. Let's meet again when the cheese is ready."},
              },
          .action_points =
              {
                  {"Book a backup slot on the colony freighter", "Sven", true},
                  {"Print the new Earth customs origin labels", "Mei", false},
                  {"Confirm the charter slot with the operator", "Sven", false},
                  {"Schedule the next sync for when the cheese is ready", "Me", false},
              },
          .days_ago = 2,
          .hour = 16,
          .minute = 0,
      },
      {
          .key = "demo-11",
          .title = "Solar Array Dust Cleaning Schedule",
          .app = teams,
          .window_title = "Solar Array | Microsoft Teams",
          .folder = "Operations",
          .tags = {"maintenance", "ops"},
          .summary = "The solar array lost twelve percent of its output to dust. The team agreed to clean it every "
                     "ten sols instead of every twenty, starting with the east rows, and to test the new "
                     "electrostatic brushes.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Ravi", "The array is down twelve percent. It's the dust again."},
                  {"Me", "We clean every twenty sols now, right?"},
                  {"Ravi", "Yes, and that's not enough since the storm. I'd go to every ten."},
                  {"Me", "Can the crew manage that?"},
                  {"Ravi", "If we start with the east rows, which are the worst, yes."},
                  {"Me", "And the electrostatic brushes the vendor sent?"},
                  {"Ravi", "I'll test them on one row next week."},
              },
          .action_points =
              {
                  {"Switch array cleaning to every ten sols, east rows first", "Ravi", true},
                  {"Test the electrostatic brushes on one row", "Ravi", false},
              },
          .days_ago = 14,
          .hour = 9,
          .minute = 0,
      },
      {
          .key = "demo-12",
          .title = "Hydroponics Nutrient Mix — Leafy Greens",
          .app = slack,
          .window_title = "greenhouse (huddle)",
          .folder = "Operations",
          .tags = {"ops"},
          .summary = "The lettuce shows tip burn from too much nitrogen. The greenhouse will lower the nitrogen "
                     "in the leafy-greens mix by a fifth and check the leaves again in a week before changing "
                     "anything else.",
          .summary_source = gpt_4o_mini,
          .segments =
              {
                  {"Omar", "The lettuce in bay three has tip burn on almost every head."},
                  {"Me", "Is it the nutrient mix?"},
                  {"Omar", "I think so. We raised the nitrogen last month and it's too much for greens."},
                  {"Me", "How much would you take it down?"},
                  {"Omar", "By a fifth, and then wait a week before we touch anything else."},
                  {"Me", "Sounds right. Go ahead."},
              },
          .action_points =
              {
                  {"Lower the nitrogen in the leafy-greens mix by a fifth", "Omar", false},
              },
          .days_ago = 16,
          .hour = 11,
          .minute = 30,
      },
      {
          .key = "demo-13",
          .title = "Interview — Junior Agronomist",
          .app = google_meet,
          .window_title = "Meet — Agronomist Interview",
          .folder = "Team & People",
          .tags = {"HR"},
          .summary = "Interview with Noor, a junior agronomist trained in Earth soil science who wrote her thesis on "
                     "regolith amendments. Strong on theory, little field experience; a second interview with the "
                     "greenhouse team follows.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Me", "Thanks for applying, Noor. Tell me a little about your background."},
                  {"Noor", "I studied soil science on Earth and wrote my thesis on amending regolith with compost."},
                  {"Me", "Have you worked in a greenhouse or a field?"},
                  {"Noor", "Only in the lab, honestly. But I learn fast and I'm not afraid of night shifts."},
                  {"Me", "What would you want to work on first here?"},
                  {"Noor", "Your field wheat. The yields on regolith could go up a lot with the right "
                           "amendments."},
                  {"Me", "Good answer. I'd like you to meet the greenhouse team next."},
              },
          .action_points =
              {
                  {"Set up a second interview with the greenhouse team", "Me", false},
                  {"Send Noor the field wheat yield data", "Me", false},
              },
          .days_ago = 18,
          .hour = 15,
          .minute = 0,
      },
      {
          .key = "demo-14",
          .title = "Insurance Renewal — Crop & Dome Cover",
          .app = zoom,
          .window_title = "Zoom Meeting — Insurance Renewal",
          .folder = "Board & Investors",
          .tags = {"budget"},
          .summary = "The insurer raised the dome cover by nine percent after the Dome 7 seal failure. The farm "
                     "will accept if the seal sensors count as a risk reduction and will get a second quote for "
                     "the crop cover.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Felix", "The renewal is nine percent higher on the dome cover, mainly because of Dome 7."},
                  {"Me", "We're putting pressure sensors on every seal now. Does that count?"},
                  {"Felix", "It should. Send me the contract and I'll ask the underwriter."},
                  {"Me", "And the crop cover?"},
                  {"Felix", "Unchanged, but I'd understand if you compared it with another insurer."},
                  {"Me", "We will. Thanks, Felix."},
              },
          .action_points =
              {
                  {"Send the seal sensor specification to the insurer", "Me", true},
                  {"Get a second quote for the crop cover", "Me", false},
              },
          .days_ago = 21,
          .hour = 13,
          .minute = 30,
      },
      {
          .key = "demo-15",
          .title = "Soybean Supply — Phobos Cafeteria",
          .app = teams,
          .window_title = "Soybean Supply | Microsoft Teams",
          .folder = "Sales & Logistics",
          .tags = {"logistics", "Phobos"},
          .summary = "The Phobos cafeteria wants a steady soybean supply of two tonnes a month. The farm can "
                     "deliver from the next harvest if the cafeteria signs a six-month contract and takes the "
                     "freight itself.",
          .summary_source = gpt_4o_mini,
          .segments =
              {
                  {"Rosa", "Our cafeteria wants soybeans every month, not just when a shuttle happens to fly."},
                  {"Me", "How much are we talking about?"},
                  {"Rosa", "Two tonnes a month, steady."},
                  {"Me", "We can do that from the next harvest, with a six-month contract."},
                  {"Rosa", "And freight?"},
                  {"Me", "On your side, as with the potatoes. I'll send a draft."},
              },
          .action_points =
              {
                  {"Send Rosa a draft six-month soybean contract", "Me", false},
                  {"Reserve two tonnes a month from the next soybean harvest", "Me", false},
              },
          .days_ago = 24,
          .hour = 10,
          .minute = 0,
      },
      {
          .key = "demo-16",
          .title = "Compost & Waste Reclamation Loop",
          .app = slack,
          .window_title = "ops (huddle)",
          .folder = "Operations",
          .tags = {"ops", "maintenance"},
          .summary = "The composter is running at half speed because the shredder jams on stalks. The team will "
                     "repair the shredder blades, sort the stalks out by hand for now and measure how much "
                     "compost the fields need.",
          .summary_source = local_qwen,
          .segments =
              {
                  {"Kofi", "The composter is at half speed again. The shredder keeps jamming on the wheat stalks."},
                  {"Me", "Can we fix the shredder?"},
                  {"Kofi", "New blades would do it. Until then we sort the stalks out by hand."},
                  {"Me", "Fine. Do we even know how much compost the fields need?"},
                  {"Kofi", "Not really. We guess every season."},
                  {"Me", "Then let's measure it this time."},
              },
          .action_points =
              {
                  {"Replace the shredder blades", "Kofi", false},
                  {"Measure how much compost each field needs", "Me", false},
              },
          .days_ago = 27,
          .hour = 14,
          .minute = 0,
      },
      {
          .key = "demo-17",
          .title = "Pollination in Dome 3 — Bees Under Glass",
          .app = telegram,
          .window_title = "Telegram",
          .folder = "Operations",
          .tags = {"ops", "livestock"},
          .summary = "The bees in Dome 3 are less active under the new lamps. The beekeeper suggests a longer "
                     "dusk cycle and a second hive; the farm will try the light change first and decide on the "
                     "hive in a month.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Ada", "The bees in Dome 3 are sluggish since you changed the lamps."},
                  {"Me", "Is it the light or the temperature?"},
                  {"Ada", "The light. They need a longer dusk before the lamps go off."},
                  {"Me", "That's easy to change. What else?"},
                  {"Ada", "A second hive would help the tomatoes, but try the light first."},
                  {"Me", "Let's do that and talk about the hive in a month."},
              },
          .action_points =
              {
                  {"Add a longer dusk cycle to the Dome 3 lamps", "Me", false},
                  {"Review the second hive in a month", "Ada", false},
              },
          .days_ago = 29,
          .hour = 16,
          .minute = 0,
      },
      {
          .key = "demo-18",
          .title = "Spare Parts — Tractor Gearbox Order",
          .app = google_meet,
          .window_title = "Meet — Spare Parts",
          .folder = "Procurement",
          .tags = {"ops", "logistics"},
          .summary = "Two tractor gearboxes are worn out and the Earth supplier needs four months. The farm orders "
                     "two gearboxes from the colony machine shop instead and keeps the Earth order as a backup.",
          .summary_source = gpt_4o_mini,
          .segments =
              {
                  {"Ravi", "Two gearboxes are done. The supplier on Earth says four months."},
                  {"Me", "Four months is the whole harvest."},
                  {"Ravi", "The colony machine shop can make them in three weeks, for a bit more."},
                  {"Me", "Order from the machine shop, then."},
                  {"Ravi", "And cancel the Earth order?"},
                  {"Me", "No, keep it as a backup. Spares never hurt."},
              },
          .action_points =
              {
                  {"Order two gearboxes from the colony machine shop", "Ravi", true},
                  {"Keep the Earth gearbox order as a backup", "Ravi", false},
              },
          .days_ago = 32,
          .hour = 9,
          .minute = 30,
      },
      {
          .key = "demo-19",
          .title = "Radiation Shelter Drill — Safety Review",
          .app = teams,
          .window_title = "Safety Drill | Microsoft Teams",
          .folder = "Team & People",
          .tags = {"urgent", "ops"},
          .summary = "The shelter drill took eleven minutes against a target of six. The alarm was not heard in "
                     "the dairy, and the shelter door stuck. Both get fixed before a repeat drill in two weeks.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Ingrid", "Eleven minutes from alarm to closed door. The target is six."},
                  {"Me", "Where did we lose the time?"},
                  {"Ingrid", "The dairy crew never heard the alarm. Dasha had to run over and get them."},
                  {"Dasha", "The milking robots are loud. We need a light in there, not just a siren."},
                  {"Ingrid", "And the shelter door stuck. It took three people to close it."},
                  {"Me", "So a warning light in the dairy and a look at the door."},
                  {"Dasha", "I can fit the light this week."},
                  {"Me", "Good. Then we repeat the drill in two weeks."},
              },
          .action_points =
              {
                  {"Fit a warning light in the dairy", "Dasha", false},
                  {"Repair the shelter door", "Ingrid", false},
                  {"Schedule a repeat drill in two weeks", "Me", false},
              },
          .days_ago = 35,
          .hour = 13,
          .minute = 0,
      },
      {
          .key = "demo-20",
          .title = "'Mars-Grown' Branding — Earth Export",
          .app = google_meet,
          .window_title = "Meet — Branding Review",
          .folder = "Sales & Logistics",
          .tags = {"Earth-export", "branding"},
          .summary = "Reviewed the 'Mars-Grown' label for Earth shops. The red logo tested well, the slogan did "
                     "not. The designer brings three new slogans, and the label must fit the new customs format.",
          .summary_source = gpt_4o_mini,
          .segments =
              {
                  {"Lucia", "The red logo tested really well in the Earth shops. People love it."},
                  {"Me", "And the slogan?"},
                  {"Lucia", "Less so. 'Grown Further Away' made people think of old food."},
                  {"Me", "Fair. Can you bring us a few new ones?"},
                  {"Lucia", "Three by next week. And I'll fit them into the new customs label format."},
                  {"Me", "Perfect, thank you."},
              },
          .action_points =
              {
                  {"Bring three new slogans for the Mars-Grown label", "Lucia", false},
                  {"Fit the label into the new customs format", "Lucia", false},
              },
          .days_ago = 38,
          .hour = 17,
          .minute = 0,
      },
      {
          .key = "demo-21",
          .title = "Payroll & Oxygen-Credit Ledger Sync",
          .app = zoom,
          .window_title = "Zoom Meeting — Ledger Sync",
          .folder = "Board & Investors",
          .tags = {"budget"},
          .summary = "The payroll and the oxygen-credit ledger disagreed by forty credits. The gap was a double "
                     "entry from the night-shift bonus; the ledger is corrected and both now close on the same "
                     "sol.",
          .summary_source = local_qwen,
          .segments =
              {
                  {"Priya", "Payroll and the oxygen-credit ledger are forty credits apart."},
                  {"Me", "Do we know why?"},
                  {"Priya", "The night-shift bonus went into the ledger twice. I've corrected it already."},
                  {"Me", "Can we stop it from happening again?"},
                  {"Priya", "If both close on the same sol, we'll see any gap right away."},
              },
          .action_points =
              {
                  {"Correct the double night-shift bonus entry in the ledger", "Priya", true},
              },
          .days_ago = 41,
          .hour = 10,
          .minute = 30,
      },
      {
          .key = "demo-22",
          .title = "Climate Sensor Outage — Dome 5",
          .app = slack,
          .window_title = "greenhouse (huddle)",
          .folder = "Operations",
          .tags = {"maintenance", "urgent"},
          .summary = "The climate sensors in Dome 5 went dark for six hours after a power surge. The crops are "
                     "fine. The sensor hub gets a surge protector, and outages will page the night crew from now "
                     "on.",
          .summary_source = gpt_4o_mini,
          .segments =
              {
                  {"Omar", "Dome 5 had no climate readings for six hours last night."},
                  {"Me", "Are the crops all right?"},
                  {"Omar", "Yes, the heaters kept running. But nobody noticed the sensors were dark."},
                  {"Me", "What caused it?"},
                  {"Omar", "A power surge killed the sensor hub. It needs a surge protector."},
                  {"Me", "Fit one, and make sure an outage pages the night crew."},
              },
          .action_points =
              {
                  {"Fit a surge protector on the Dome 5 sensor hub", "Omar", false},
                  {"Page the night crew when climate sensors go dark", "Me", false},
              },
          .days_ago = 44,
          .hour = 9,
          .minute = 0,
      },
      {
          .key = "demo-23",
          .title = "Seed Bank Inventory Audit",
          .app = teams,
          .window_title = "Seed Bank | Microsoft Teams",
          .folder = "Operations",
          .tags = {"ops"},
          .summary = "The seed bank audit found three wheat varieties with low germination rates. They will be "
                     "regrown in a test bed this season, and the inventory moves from paper cards to the farm's "
                     "database.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Noor", "I finished the seed bank audit. Three wheat varieties germinate below sixty percent."},
                  {"Me", "Can we save them?"},
                  {"Noor", "If we regrow them in a test bed this season, yes."},
                  {"Me", "Do it. Anything else?"},
                  {"Noor", "The inventory is still on paper cards. I'd like to move it to the database."},
                  {"Me", "Please do, that's long overdue."},
              },
          .action_points =
              {
                  {"Regrow the three weak wheat varieties in a test bed", "Noor", false},
                  {"Move the seed bank inventory from paper cards to the database", "Noor", false},
              },
          .days_ago = 47,
          .hour = 11,
          .minute = 0,
      },
      {
          .key = "demo-24",
          .title = "Mushroom Pilot — Old North Tunnel",
          .app = slack,
          .window_title = "ops (huddle)",
          .folder = "Operations",
          .tags = {"ops"},
          .summary = "The old north lava tunnel is dark, cool and humid enough for a mushroom pilot. The team "
                     "starts with oyster mushrooms on wheat straw and checks the air quality in the tunnel first.",
          .summary_source = gpt_4o_mini,
          .segments =
              {
                  {"Kofi", "I measured the old north tunnel. Twelve degrees and very humid."},
                  {"Me", "Good enough for mushrooms?"},
                  {"Kofi", "Oyster mushrooms would love it. We could grow them on our wheat straw."},
                  {"Me", "What's the catch?"},
                  {"Kofi", "Nobody has checked the air in there for years."},
                  {"Me", "Then the air check comes first, then the pilot."},
              },
          .action_points =
              {
                  {"Check the air quality in the old north tunnel", "Kofi", false},
              },
          .days_ago = 50,
          .hour = 15,
          .minute = 30,
      },
      {
          .key = "demo-25",
          .title = "Escaped Goats — New Concord Border",
          .app = telegram,
          .window_title = "Telegram",
          .folder = "Team & People",
          .tags = {"livestock", "urgent"},
          .summary = "Four goats got through the airlock corridor into the New Concord settlement. All are back; "
                     "the corridor gate gets a second latch and the farm apologises to New Concord with a crate of "
                     "cheese.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Sasha", "Four of your goats walked into New Concord this morning."},
                  {"Me", "Oh no. Through the airlock corridor?"},
                  {"Sasha", "Yes. Someone left the corridor gate on a single latch."},
                  {"Me", "Are they all back?"},
                  {"Sasha", "All four. One of them ate a planter, though."},
                  {"Me", "We'll put a second latch on the gate, and send you a crate of cheese."},
                  {"Sasha", "The cheese will fix it, I promise."},
              },
          .action_points =
              {
                  {"Fit a second latch on the corridor gate", "Me", false},
                  {"Send New Concord a crate of cheese", "Me", true},
              },
          .days_ago = 52,
          .hour = 8,
          .minute = 30,
      },
      {
          .key = "demo-26",
          .title = "Power-Purchase Agreement — Colony Grid",
          .app = zoom,
          .window_title = "Zoom Meeting — PPA",
          .folder = "Board & Investors",
          .tags = {"budget", "urgent"},
          .summary = "The colony grid offered a five-year power-purchase agreement at a fixed rate. The farm wants "
                     "a clause for selling its solar surplus back and a cap on night power before it signs.",
          .summary_source = gpt_4o_mini,
          .segments =
              {
                  {"Jonas", "The colony grid offers five years at a fixed rate. It's a good rate."},
                  {"Me", "Fixed for day and night?"},
                  {"Jonas", "Day is fixed. Night power can rise by up to thirty percent."},
                  {"Me", "That's when the tractors charge. We need a cap on that."},
                  {"Jonas", "I can ask. Anything else?"},
                  {"Me", "Our solar array makes a surplus at noon. I want to sell it back to the grid."},
                  {"Jonas", "They've done that for others. I'll put both into the draft."},
                  {"Me", "Then we sign once both are in."},
              },
          .action_points =
              {
                  {"Ask the colony grid for a cap on night power", "Jonas", false},
                  {"Add a solar surplus buy-back clause to the draft", "Jonas", false},
              },
          .days_ago = 55,
          .hour = 13,
          .minute = 30,
      },
      {
          .key = "demo-27",
          .title = "Apprentice Review — Lena's Progress",
          .app = google_meet,
          .window_title = "Meet — Apprentice Review",
          .folder = "Team & People",
          .tags = {"HR"},
          .summary = "Lena passed her tractor certification and runs the dairy's morning shift on her own. Next she "
                     "learns the greenhouse climate controls, with Omar as her mentor for the coming quarter.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Me", "Lena, congratulations on the tractor certification."},
                  {"Lena", "Thank you! The practical test was harder than the theory."},
                  {"Me", "Dasha says you run the morning shift on your own now."},
                  {"Lena", "Since last week. I'd like to learn the greenhouse controls next."},
                  {"Me", "Omar can mentor you for the quarter."},
                  {"Lena", "That would be great."},
              },
          .action_points =
              {
                  {"Record Lena's tractor certification", "Me", true},
                  {"Set up greenhouse mentoring with Omar", "Me", false},
              },
          .days_ago = 58,
          .hour = 10,
          .minute = 0,
      },
      {
          .key = "demo-28",
          .title = "Cheese Cave Temperature Incident",
          .app = slack,
          .window_title = "ops (huddle)",
          .folder = "Sales & Logistics",
          .tags = {"maintenance", "urgent", "Earth-export"},
          .summary = "The cheese cave warmed to sixteen degrees for a night when its cooler failed. The export "
                     "batch is probably fine but gets tested by the lab before it ships, and the cooler gets a temperature alarm.",
          .summary_source = gpt_4o_mini,
          .segments =
              {
                  {"Mei", "The cheese cave cooler failed last night. It got up to sixteen degrees."},
                  {"Me", "For how long?"},
                  {"Mei", "About eight hours. It's back at eleven now."},
                  {"Me", "Is the export batch ruined?"},
                  {"Mei", "Probably not, but I want the lab to test it before it ships."},
                  {"Me", "Agreed. And why did nobody get an alarm?"},
                  {"Mei", "The cooler doesn't have one. I've already ordered it."},
              },
          .action_points =
              {
                  {"Have the lab test the export cheese batch", "Mei", false},
                  {"Fit a temperature alarm on the cave cooler", "Mei", true},
              },
          .days_ago = 60,
          .hour = 9,
          .minute = 30,
      },
      {
          .key = "demo-29",
          .title = "Drone Survey — North Fields",
          .app = teams,
          .window_title = "Drone Survey | Microsoft Teams",
          .folder = "Operations",
          .tags = {"ops", "harvest-2042"},
          .summary = "The drone survey of the north fields shows dry patches along the western edge and a strong "
                     "stand elsewhere. The drip lines on the edge get checked, and the harvest starts in the east.",
          .summary_source = local_qwen,
          .segments =
              {
                  {"Hanna", "The drone survey of the north fields is in."},
                  {"Me", "How does it look?"},
                  {"Hanna", "Strong almost everywhere. But there are dry patches along the western edge."},
                  {"Me", "The drip lines?"},
                  {"Hanna", "Probably. Two of them looked blocked on the images."},
                  {"Me", "Let's check them this week and start the harvest in the east."},
                  {"Hanna", "I'll send the crew out tomorrow."},
              },
          .action_points =
              {
                  {"Check the drip lines along the western edge", "Hanna", false},
                  {"Plan the harvest to start in the east fields", "Me", false},
              },
          .days_ago = 63,
          .hour = 14,
          .minute = 30,
      },
      {
          .key = "demo-30",
          .title = "Quarterly Safety Inspection — Colony Authority",
          .app = zoom,
          .window_title = "Zoom Meeting — Safety Inspection",
          .folder = "Team & People",
          .tags = {"ops", "quarterly"},
          .summary = "The colony authority's inspection passed with two findings: expired fire extinguishers in "
                     "the machine shed and a missing exit sign in Dome 4. Both must be fixed within thirty sols.",
          .summary_source = claude_haiku,
          .segments =
              {
                  {"Ingrid", "The inspection is done. You passed, with two findings."},
                  {"Me", "What are they?"},
                  {"Ingrid", "The fire extinguishers in the machine shed have expired."},
                  {"Me", "And the second?"},
                  {"Ingrid", "Dome 4 is missing an exit sign since the crops moved in."},
                  {"Me", "Both will be fixed this week."},
                  {"Ingrid", "You have thirty sols, but this week is better."},
              },
          .action_points =
              {
                  {"Replace the fire extinguishers in the machine shed", "Me", false},
                  {"Put up an exit sign in Dome 4", "Me", false},
              },
          .days_ago = 66,
          .hour = 11,
          .minute = 0,
      },
  };
  return records;
}

}  // namespace

std::span<const SeedRecord> seed_records() { return table(); }

}  // namespace minutari::demo
