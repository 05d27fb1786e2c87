#!/bin/zsh
# Stops Veltrane's reminders and enforcement for one macOS version, such as 15.2 or 15.1.1.
for veltrane in /Applications/Veltrane.app /Applications/Utilities/Veltrane.app; do
  [[ -x "$veltrane/Contents/MacOS/Veltrane" ]] && break
done
# An MDM solution passes its own parameters from the fourth on; by hand it is the first.
value=${1:-}
(( $# >= 4 )) && value=$4
if [[ -z "$value" ]]; then
  echo "Give the value as parameter 4 (or as the first argument)." >&2
  exit 2
fi
exec "$veltrane/Contents/MacOS/Veltrane" --skip-macosversion "$value"
