#!/bin/zsh
# Extension attribute: the console user's last Veltrane result, e.g.
# "updateAvailable=true updateVersion=15.2 daysRemaining=4 currentMode=minor LastRun=...".
user=$(/usr/bin/stat -f%Su /dev/console)
home=$(/usr/bin/dscl . -read "/Users/$user" NFSHomeDirectory 2>/dev/null | /usr/bin/awk '{print $2}')
state="${home:-/Users/$user}/Library/Preferences/com.dorvik.veltrane-runtime.plist"
if [[ ! -f "$state" ]]; then
  echo "<result>Not run yet</result>"
  exit 0
fi
result=()
for key in updateAvailable updateVersion daysRemaining currentMode LastRun softwareupdateError; do
  value=$(/usr/libexec/PlistBuddy -c "Print :$key" "$state" 2>/dev/null) && result+=("$key=$value")
done
echo "<result>${result[*]}</result>"
