# Test services, sourced by scripts/test. Each start_* exports what the tests need to reach the service
# and records its pid so that stop_services can end it whatever happened in between.
service_pids=()
service_dirs=()

# A private PulseAudio daemon with a null sink and a 48 kHz sine source; it works as root in a container.
start_pulse() {
  local runtime home
  runtime=$(mktemp -d)
  home=$(mktemp -d)
  service_dirs+=("$runtime" "$home")
  XDG_RUNTIME_DIR="$runtime" HOME="$home" pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
    --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=ci_sink" \
    --load="module-sine-source source_name=ci_sine rate=48000" \
    --log-target=file:"$runtime/pulse.log"
  local pid_file="$runtime/pulse/pid"
  for _ in $(seq 50); do
    [[ -s "$pid_file" && -S "$runtime/pulse/native" ]] && break
    sleep 0.1
  done
  if [[ ! -s "$pid_file" ]]; then
    echo "test services: PulseAudio did not start" >&2
    cat "$runtime/pulse.log" >&2 || true
    return 1
  fi
  service_pids+=("$(cat "$pid_file")")
  export PULSE_SERVER="unix:$runtime/pulse/native"
  export PULSE_RUNTIME_PATH="$runtime/pulse"
  # The null sink drops audio at its default latency.
  export PULSE_LATENCY_MSEC=30
}

stop_services() {
  local pid
  for pid in "${service_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${service_pids[@]}"; do
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "${service_dirs[@]}"
  service_pids=()
  service_dirs=()
}
