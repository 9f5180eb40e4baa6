# Test services, sourced by scripts/test. Each start_* records its service's pid so that stop_services can
# end it whatever happened in between. Every service runs in a session of its own, tagged in its
# environment with this run's folder, so that stop_services also finds what a service started on its own
# (EDS backends, for one).
#
# start_pulse exports what every test needs to reach the audio server. The desktop session (display,
# session bus) is only for the application's tests: its variables go into the file named by
# MINUTARI_TEST_SESSION, which their entry point reads. Exported to every test, the session bus would
# make the private PulseAudio daemons of other tests compete for one bus name, and a display without a
# bus address makes libdbus start stray buses.
service_pids=()
service_dirs=()
services_tag=""

services_root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Puts a new folder of this run into the variable named $1; stop_services removes it. (Not a command
# substitution: the run's lists must change in this shell.)
make_service_dir() {
  local -n folder=$1
  folder=$(mktemp -d)
  chmod 700 "$folder"
  service_dirs+=("$folder")
  [[ -n "$services_tag" ]] || services_tag="$folder"
}

# The desktop session's variables, written for the application's tests and used by the services here.
session_env=()
add_session_env() {
  session_env+=("$1=$2")
  if [[ -z "${MINUTARI_TEST_SESSION:-}" ]]; then
    local dir
    make_service_dir dir
    export MINUTARI_TEST_SESSION="$dir/session.env"
  fi
  printf '%s=%s\n' "$1" "$2" >>"$MINUTARI_TEST_SESSION"
}

# Starts "$@" in the background in a session of its own, tagged, its output in the log file $1.
spawn_service() {
  local log=$1
  shift
  env "${session_env[@]}" MINUTARI_TEST_SERVICE="$services_tag" setsid "$@" >"$log" 2>&1 </dev/null &
  service_pids+=("$!")
}

# How long, in seconds, a service may take to answer. Idle, each starts within a second; on a machine busy with
# other builds and test runs, openbox has been seen to take longer than ten.
services_patience=${services_patience:-120}

# Polls the command "$@" every 0.1 s until it succeeds, for up to $services_patience seconds; on failure says
# which service ($1) did not answer, what was waited for ($2) and how long, and shows the service's log $3.
wait_until() {
  local what=$1 condition=$2 log=$3
  shift 3
  local deadline=$((SECONDS + services_patience))
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      echo "test services: $what did not start: waited $services_patience s for $condition" >&2
      cat "$log" >&2 2>/dev/null || true
      return 1
    fi
    sleep 0.1
  done
}

bus_name_owned() {
  env "${session_env[@]}" gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}

# A private PulseAudio daemon with a null sink and a 48 kHz sine source; it works as root in a container.
start_pulse() {
  local runtime home
  make_service_dir runtime
  make_service_dir home
  MINUTARI_TEST_SERVICE="$services_tag" XDG_RUNTIME_DIR="$runtime" HOME="$home" \
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
    --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=ci_sink" \
    --load="module-sine-source source_name=ci_sine rate=48000" \
    --log-target=file:"$runtime/pulse.log"
  local pid_file="$runtime/pulse/pid"
  wait_until PulseAudio "its pid file and socket" "$runtime/pulse.log" test -s "$pid_file" -a -S "$runtime/pulse/native" || return 1
  service_pids+=("$(cat "$pid_file")")
  export PULSE_SERVER="unix:$runtime/pulse/native"
  export PULSE_RUNTIME_PATH="$runtime/pulse"
  # The null sink drops audio at its default latency.
  export PULSE_LATENCY_MSEC=30
}

# PipeWire with its PulseAudio server and WirePlumber, the audio stack of most Linux desktops, set up as
# start_pulse sets up the PulseAudio daemon: a null sink "ci_sink" as default output and a 48 kHz sine source
# "ci_sine" as microphone. It runs under a runtime folder of its own (beside that daemon or alone) and on the
# run's session bus (WirePlumber ends at once without one); the tests labelled "pipewire" reach it through MINUTARI_PIPEWIRE_SERVER
# (the PulseAudio socket) and MINUTARI_PIPEWIRE_RUNTIME (PipeWire's own, for pw-cli).
start_pipewire() {
  [[ "${session_env[*]}" == *DBUS_SESSION_BUS_ADDRESS=* ]] || start_session_bus || return 1
  local runtime
  make_service_dir runtime
  # WirePlumber keeps the chosen default devices in its state folder; the run's own, not the user's.
  local -a pipewire_env=(-u PULSE_SERVER -u PULSE_RUNTIME_PATH XDG_RUNTIME_DIR="$runtime" PIPEWIRE_RUNTIME_DIR="$runtime"
    HOME="$runtime" XDG_CONFIG_HOME="$runtime/config" XDG_STATE_HOME="$runtime/state")
  spawn_service "$runtime/pipewire.log" env "${pipewire_env[@]}" pipewire
  wait_until PipeWire "its socket" "$runtime/pipewire.log" test -S "$runtime/pipewire-0" || return 1
  spawn_service "$runtime/wireplumber.log" env "${pipewire_env[@]}" wireplumber
  spawn_service "$runtime/pipewire-pulse.log" env "${pipewire_env[@]}" pipewire-pulse
  local -a client=(env "${pipewire_env[@]}")
  wait_until pipewire-pulse "an answer to pactl info" "$runtime/pipewire-pulse.log" "${client[@]}" pactl info || return 1
  "${client[@]}" pactl load-module module-null-sink sink_name=ci_sink >/dev/null || return 1
  # PipeWire's PulseAudio server has no sine source module: a pipe source plays the same test tone.
  "${client[@]}" pactl load-module module-pipe-source source_name=ci_sine file="$runtime/ci_sine" format=float32le \
    channels=1 rate=48000 "source_properties='device.description=\"Sine source at 440 Hz\"'" >/dev/null || return 1
  spawn_service "$runtime/ci_sine.log" /usr/bin/python3 "$services_root/../tests/support/sine_feeder.py" \
    "$runtime/ci_sine" 48000
  # Until its tone is in, the pipe source plays silence.
  wait_until "the sine source's tone" "the feeder's \"playing\"" "$runtime/ci_sine.log" grep -q playing "$runtime/ci_sine.log" || return 1
  # WirePlumber, not the PulseAudio server, chooses the defaults: the only sink and the only source that is
  # no monitor, once it has seen them.
  wait_until "WirePlumber's default devices" "ci_sink and ci_sine as the defaults" "$runtime/wireplumber.log" sh -c \
    "${client[*]@Q} pactl get-default-sink | grep -qx ci_sink && ${client[*]@Q} pactl get-default-source | grep -qx ci_sine" ||
    return 1
  export MINUTARI_PIPEWIRE_SERVER="unix:$runtime/pulse/native"
  export MINUTARI_PIPEWIRE_RUNTIME="$runtime"
}

# Xvfb on a display it picks itself, with openbox as the window manager.
start_display() {
  local dir
  make_service_dir dir
  spawn_service "$dir/xvfb.log" Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display"
  wait_until Xvfb "the display number it picked" "$dir/xvfb.log" test -s "$dir/display" || return 1
  add_session_env DISPLAY ":$(head -n1 "$dir/display")"
  spawn_service "$dir/openbox.log" openbox --sm-disable
  # An empty list also prints "window id #"; a window manager's check window prints its id.
  wait_until openbox "its check window on the root window (_NET_SUPPORTING_WM_CHECK)" "$dir/openbox.log" env "${session_env[@]}" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "# 0x"'
}

# A session bus of the run's own. Its configuration has no service folders, so nothing is activated
# behind the tests' backs.
start_session_bus() {
  local runtime
  make_service_dir runtime
  cat >"$runtime/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$runtime/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  spawn_service "$runtime/bus.log" dbus-daemon --nofork --config-file="$runtime/session.conf"
  wait_until "the session bus" "its socket" "$runtime/bus.log" test -S "$runtime/bus" || return 1
  add_session_env XDG_RUNTIME_DIR "$runtime"
  add_session_env DBUS_SESSION_BUS_ADDRESS "unix:path=$runtime/bus"
}

# Desktop notifications with actions (dbusmock's default capabilities lack them).
start_notifications() {
  local dir
  make_service_dir dir
  spawn_service "$dir/notifications.log" /usr/bin/python3 -m dbusmock -t notification_daemon \
    -p '{"capabilities": "body actions sound"}'
  wait_until notifications "an owner of org.freedesktop.Notifications" "$dir/notifications.log" bus_name_owned org.freedesktop.Notifications
}

# A tray host's watcher; up before any application asks, since Qt asks only once.
start_tray_watcher() {
  local dir
  make_service_dir dir
  spawn_service "$dir/watcher.log" /usr/bin/python3 "$services_root/status_notifier_watcher.py"
  wait_until "the tray watcher" "an owner of org.kde.StatusNotifierWatcher" "$dir/watcher.log" bus_name_owned org.kde.StatusNotifierWatcher
}

# The Secret Service with an unlocked "login" collection, kept in a folder of the run.
start_keyring() {
  local dir
  make_service_dir dir
  printf 'minutari-test' >"$dir/password"
  env "${session_env[@]}" MINUTARI_TEST_SERVICE="$services_tag" HOME="$dir" XDG_DATA_HOME="$dir/data" \
    XDG_CONFIG_HOME="$dir/config" setsid gnome-keyring-daemon --unlock --foreground --components=secrets <"$dir/password" >"$dir/keyring.log" 2>&1 &
  service_pids+=("$!")
  wait_until gnome-keyring "an owner of org.freedesktop.secrets" "$dir/keyring.log" bus_name_owned org.freedesktop.secrets
}

# Evolution Data Server's source registry and calendar factory, over a temporary home.
start_eds() {
  local dir
  make_service_dir dir
  local -a home=(env GSETTINGS_BACKEND=memory HOME="$dir" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data"
    XDG_CACHE_HOME="$dir/cache")
  spawn_service "$dir/registry.log" "${home[@]}" /usr/libexec/evolution-source-registry
  wait_until evolution-source-registry "an owner of org.gnome.evolution.dataserver.Sources5" "$dir/registry.log" bus_name_owned org.gnome.evolution.dataserver.Sources5 || return 1
  # Without -r the factory ends itself after a minute without clients.
  spawn_service "$dir/calendar.log" "${home[@]}" /usr/libexec/evolution-calendar-factory -r
  wait_until evolution-calendar-factory "an owner of org.gnome.evolution.dataserver.Calendar8" "$dir/calendar.log" bus_name_owned org.gnome.evolution.dataserver.Calendar8
}

# The accessibility bus, through which assistive technology and the system tests see and drive the
# application's windows. The launcher owns org.a11y.Bus on the run's session bus and publishes the address
# on the display's root window too, so an application on a session bus of a test's own finds it as well;
# the registry starts on that bus when a client first asks. Applications expose themselves only when asked:
# the tests that drive them set QT_LINUX_ACCESSIBILITY_ALWAYS_ON for the application they start.
start_accessibility_bus() {
  local dir
  make_service_dir dir
  spawn_service "$dir/a11y.log" /usr/libexec/at-spi-bus-launcher --launch-immediately
  wait_until "the accessibility bus" "its address on the root window (AT_SPI_BUS)" "$dir/a11y.log" env "${session_env[@]}" sh -c 'xprop -root AT_SPI_BUS | grep -q unix:'
}

# Every service the application's tests use, in the order they depend on each other.
start_app_services() {
  start_display && start_session_bus && start_accessibility_bus && start_tray_watcher && start_notifications && start_keyring &&
    start_eds
}

# Gone, or a zombie that only waits to be reaped.
process_gone() {
  [[ ! -e "/proc/$1" ]] || [[ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" == "Z" ]]
}

# The live processes whose environment carries the tag $1.
tagged_processes() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    process_gone "$pid" && continue
    if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "MINUTARI_TEST_SERVICE=$1"; then echo "$pid"; fi
  done
}

stop_services() {
  local pid index
  for ((index = ${#service_pids[@]} - 1; index >= 0; index--)); do
    pid=${service_pids[index]}
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${service_pids[@]}"; do
    for _ in $(seq 30); do process_gone "$pid" && break; sleep 0.1; done
    process_gone "$pid" || kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
  done
  # Whatever a service started on its own carries the run's tag.
  if [[ -n "$services_tag" ]]; then
    for pid in $(tagged_processes "$services_tag"); do kill -KILL "$pid" 2>/dev/null || true; done
  fi
  rm -rf "${service_dirs[@]}"
  service_pids=()
  service_dirs=()
  services_tag=""
  session_env=()
  unset MINUTARI_TEST_SESSION
}
