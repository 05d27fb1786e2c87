#!/bin/zsh
# Runs Veltrane's update check now, headless, for the user logged in at the console.
for veltrane in /Applications/Veltrane.app /Applications/Utilities/Veltrane.app; do
  [[ -x "$veltrane/Contents/MacOS/Veltrane" ]] && break
done
exec "$veltrane/Contents/MacOS/Veltrane" --check-for-updates
