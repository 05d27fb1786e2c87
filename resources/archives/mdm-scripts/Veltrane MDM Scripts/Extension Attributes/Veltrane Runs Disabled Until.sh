#!/bin/zsh
# Extension attribute: the date until which the console user's scheduled Veltrane runs are
# disabled (--disable-updates-until), or "Not disabled".
user=$(/usr/bin/stat -f%Su /dev/console)
home=$(/usr/bin/dscl . -read "/Users/$user" NFSHomeDirectory 2>/dev/null | /usr/bin/awk '{print $2}')
state="${home:-/Users/$user}/Library/Preferences/com.dorvik.veltrane-runtime.plist"
until=$(/usr/libexec/PlistBuddy -c "Print :scheduledRunsDisabledUntil" "$state" 2>/dev/null)
echo "<result>${until:-Not disabled}</result>"
