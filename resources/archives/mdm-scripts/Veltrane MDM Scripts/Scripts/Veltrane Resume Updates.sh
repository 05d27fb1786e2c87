#!/bin/zsh
# Re-enables the scheduled runs that Veltrane Disable Updates Until.sh disabled.
for veltrane in /Applications/Veltrane.app /Applications/Utilities/Veltrane.app; do
  [[ -x "$veltrane/Contents/MacOS/Veltrane" ]] && break
done
exec "$veltrane/Contents/MacOS/Veltrane" --resume-updates
