#!/bin/zsh
# Disables Veltrane's scheduled runs until a date (M/d/yy, MM/dd/yy, M/d/yyyy or MM/dd/yyyy).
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
exec "$veltrane/Contents/MacOS/Veltrane" --disable-updates-until "$value"
