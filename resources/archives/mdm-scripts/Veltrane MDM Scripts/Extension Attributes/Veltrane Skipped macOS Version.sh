#!/bin/zsh
# Extension attribute: the macOS version Veltrane skips for the console user
# (--skip-macosversion), or "None".
user=$(/usr/bin/stat -f%Su /dev/console)
home=$(/usr/bin/dscl . -read "/Users/$user" NFSHomeDirectory 2>/dev/null | /usr/bin/awk '{print $2}')
state="${home:-/Users/$user}/Library/Preferences/com.dorvik.veltrane-runtime.plist"
skipped=$(/usr/libexec/PlistBuddy -c "Print :skipmacOSVersion" "$state" 2>/dev/null)
echo "<result>${skipped:-None}</result>"
