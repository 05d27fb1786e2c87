#!/bin/zsh
# Removes the macOS version that Veltrane Skip macOS Version.sh set.
for veltrane in /Applications/Veltrane.app /Applications/Utilities/Veltrane.app; do
  [[ -x "$veltrane/Contents/MacOS/Veltrane" ]] && break
done
exec "$veltrane/Contents/MacOS/Veltrane" --remove-skip
