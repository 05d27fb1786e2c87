# Shell functions for running the menu-bar agent of a simulated Mac on a display of its own:
# Xvfb with a tray host (trayer) docked at its top right. Sourced by scripts/demo, whose exit must
# call agent_display_cleanup: it ends what these started.
#   start_display          starts Xvfb and trayer; sets DISPLAY_NAME
#   start_agent ROOT UID   starts ROOT's Veltrane as the user UID on it; sets AGENT_PID
#   wait_for_log ROOT TEXT waits (at most 3 min) until ROOT's log has a line holding TEXT
#   wait_for_window TITLE  waits (at most 3 min) for a shown window of that title; prints its id
#   click_tray_icon        clicks the agent's icon in the tray
#   screenshot FILE        the whole screen
#   agree_to_terms ROOT    agrees in the Terms of Service window once it shows

AGENT_DISPLAY_WIDTH=1024
AGENT_DISPLAY_HEIGHT=800 # the Settings window is 770 high
AGENT_DISPLAY_TRAY=28
agent_display_pids=()
agent_display_scratch=$(mktemp -d)
chmod 755 "$agent_display_scratch"
agent_display_cleanup() {
  for pid in "${agent_display_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$agent_display_scratch"
}

# poll WHAT COMMAND...: runs COMMAND until it succeeds, at most 3 min (far more than a busy machine
# takes), then says WHAT did not happen and fails.
poll() {
  local what=$1
  shift
  for _ in $(seq 1800); do
    "$@" && return 0
    sleep 0.1
  done
  echo "$what" >&2
  return 1
}

tray_host_shown() {
  DISPLAY=$DISPLAY_NAME xdotool search --onlyvisible --classname '^panel$' >/dev/null 2>&1
}

start_display() {
  local fifo="$agent_display_scratch/display"
  mkfifo "$fifo"
  # -noreset: an X server that resets when its last client leaves refuses clients meanwhile, and
  # the short-lived xdotool below would have it refuse trayer.
  Xvfb -noreset -displayfd 3 -screen 0 "${AGENT_DISPLAY_WIDTH}x${AGENT_DISPLAY_HEIGHT}x24" -nolisten tcp 3> "$fifo" 2>/dev/null &
  agent_display_pids+=($!)
  DISPLAY_NAME=:$(head -n 1 < "$fifo")
  DISPLAY=$DISPLAY_NAME trayer --edge top --align right --widthtype request \
    --height "$AGENT_DISPLAY_TRAY" --tint 0xdddddd --transparent true --alpha 0 >/dev/null 2>&1 &
  agent_display_pids+=($!)
  poll "the tray host did not start" tray_host_shown
}

start_agent() {
  local root=$1 uid=$2 home="$agent_display_scratch/home"
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  chown -R "$uid:$uid" "$home"
  setpriv --reuid="$uid" --regid="$uid" --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY_NAME" \
    "$root/Applications/Veltrane.app/Contents/MacOS/Veltrane" >"$agent_display_scratch/agent.out" 2>&1 &
  AGENT_PID=$!
  agent_display_pids+=("$AGENT_PID")
}

wait_for_log() {
  poll "no log line with: $2" grep -qF -- "$2" "$1/private/var/log/com.dorvik.veltrane.log"
}

# Prints the id of a shown window of that title; fails while there is none.
shown_window() {
  local id
  id=$(DISPLAY=$DISPLAY_NAME xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
  [ -n "$id" ] && echo "$id"
}

wait_for_window() {
  poll "no window: $1" shown_window "$1"
}

# The icon is the agent's window that the tray host's panel holds.
click_tray_icon() {
  local X Y WIDTH HEIGHT SCREEN WINDOW left top right bottom icon
  eval "$(DISPLAY=$DISPLAY_NAME xdotool getwindowgeometry --shell \
    "$(DISPLAY=$DISPLAY_NAME xdotool search --onlyvisible --classname '^panel$' | head -n 1)")"
  left=$X top=$Y right=$((X + WIDTH)) bottom=$((Y + HEIGHT))
  for icon in $(DISPLAY=$DISPLAY_NAME xdotool search --onlyvisible --class '^Veltrane$'); do
    eval "$(DISPLAY=$DISPLAY_NAME xdotool getwindowgeometry --shell "$icon")"
    if [ "$X" -ge "$left" ] && [ "$Y" -ge "$top" ] && [ $((X + WIDTH)) -le "$right" ] &&
      [ $((Y + HEIGHT)) -le "$bottom" ]; then
      DISPLAY=$DISPLAY_NAME xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
      sleep 0.5
      return 0
    fi
  done
  echo "no tray icon" >&2
  return 1
}

screenshot() {
  mkdir -p "$(dirname "$1")"
  DISPLAY=$DISPLAY_NAME import -window root "$1"
}

agree_to_terms() {
  local terms
  terms=$(wait_for_window "Veltrane Terms of Service")
  sleep 2 # the welcome wave ends
  DISPLAY=$DISPLAY_NAME xdotool windowfocus --sync "$terms" key Tab space Return
  wait_for_log "$1" "✅ Terms of Service agreed"
}
