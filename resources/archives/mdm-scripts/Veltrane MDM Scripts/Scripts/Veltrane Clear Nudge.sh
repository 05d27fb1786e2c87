#!/bin/zsh
# Closes Nudge for the console user until Veltrane's next scheduled run or a restart.
for veltrane in /Applications/Veltrane.app /Applications/Utilities/Veltrane.app; do
  [[ -x "$veltrane/Contents/MacOS/Veltrane" ]] && break
done
exec "$veltrane/Contents/MacOS/Veltrane" --clear-nudge
