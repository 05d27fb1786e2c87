#!/bin/zsh
# Re-enables the scheduled runs that Veltrane Disable Updates Until.sh disabled.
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
exec "$veltrane" --resume-updates
