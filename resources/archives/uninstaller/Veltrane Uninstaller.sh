#!/bin/bash
# Removes Veltrane from this Mac: the application, its LaunchAgents (system-wide and each user's,
# booted out first), its settings and each user's runtime state, the Nudge files it wrote, and
# the notifier. Veltrane runs it as root, with administrator privileges. The settings an MDM
# profile delivers (/Library/Managed Preferences) belong to the profile and stay.
#
# Everything is removed below the Mac's root: / on a Mac; a simulated Mac hands its own in
# VELTRANE_MAC_ROOT. A root that is not a Mac's is refused, so that nothing else is touched.
set -u

root=${VELTRANE_MAC_ROOT:-/}
root=${root%/}
if [ ! -f "$root/System/Library/CoreServices/SystemVersion.plist" ]; then
  echo "Veltrane Uninstaller: ${root:-/} is not the root of a Mac" >&2
  exit 1
fi

launchctl="$root/bin/launchctl"
labels=(com.dorvik.veltrane com.dorvik.veltrane.headless com.github.macadmins.Nudge)

"$root/usr/bin/killall" Nudge "Veltrane Notifier" Veltrane > /dev/null 2>&1

# Each user's own files; the agents are booted out of the user's session before their files go.
for home in "$root"/Users/* "$root/private/var/root"; do
  [ -d "$home/Library" ] || continue
  uid=$(ls -nd "$home" | awk '{print $3}')
  for label in "${labels[@]}"; do
    "$launchctl" bootout "gui/$uid/$label" > /dev/null 2>&1
  done
  rm -f "$home/Library/LaunchAgents/com.dorvik.veltrane.plist" \
        "$home/Library/LaunchAgents/com.github.macadmins.Nudge.plist" \
        "$home/Library/Preferences/com.dorvik.veltrane.settings.plist" \
        "$home/Library/Preferences/com.dorvik.veltrane-runtime.plist" \
        "$home/Library/Preferences/com.dorvik.veltrane-runtime.plist.lock" \
        "$home/Library/Preferences/com.github.macadmins.Nudge.json"
done

rm -f "$root/Library/LaunchAgents/com.dorvik.veltrane.plist" \
      "$root/Library/LaunchAgents/com.dorvik.veltrane.headless.plist" \
      "$root/Library/Preferences/com.dorvik.veltrane.settings.plist"

if [ -x "$root/usr/sbin/pkgutil" ]; then
  for package in com.dorvik.veltrane.settings com.dorvik.veltrane.launchagent \
                 com.dorvik.veltrane.launchagent.headless; do
    "$root/usr/sbin/pkgutil" --forget "$package" > /dev/null 2>&1
  done
fi

rm -rf "$root/Applications/Veltrane.app" "$root/Applications/Utilities/Veltrane.app" \
       "$root/Applications/Veltrane Notifier.app"

echo "Veltrane has been removed from this Mac."
exit 0
