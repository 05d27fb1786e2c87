#!/bin/zsh
# Stops Veltrane's reminders and enforcement for one macOS version, such as 15.2 or 15.1.1.
# Paths are below the Mac's root: / on a Mac; a simulated Mac hands its own in VELTRANE_MAC_ROOT.
root=${VELTRANE_MAC_ROOT%/}
veltrane=
for bundle in /Applications/Veltrane.app /Applications/Utilities/Veltrane.app; do
  if [[ -x "$root$bundle/Contents/MacOS/Veltrane" ]]; then
    veltrane=$root$bundle/Contents/MacOS/Veltrane
    break
  fi
done
if [[ -z $veltrane ]]; then
  echo "Veltrane is not installed in /Applications or /Applications/Utilities." >&2
  exit 1
fi
# An MDM solution passes its own parameters from the fourth on; by hand it is the first.
value=${1:-}
(( $# >= 4 )) && value=$4
if [[ -z "$value" ]]; then
  echo "Give the value as parameter 4 (or as the first argument)." >&2
  exit 2
fi
exec "$veltrane" --skip-macosversion "$value"
