#!/bin/bash
# Removes Veltrane from this Mac: the application bundle that started it, its LaunchAgents
# (system-wide and each user's), its settings and each user's runtime state, the Nudge files it
# wrote, and the notifier. Veltrane runs it as root, with administrator privileges:
#   Veltrane Uninstaller.sh BUNDLE
# BUNDLE is the Mac path of the running Veltrane.app. The settings an MDM profile delivers
# (/Library/Managed Preferences) belong to the profile and stay.
#
# Root walks folders that users own, so nothing a user could have planted is followed: a home
# whose Library, Library/Preferences or Library/LaunchAgents is a link or not the home owner's is
# skipped, /Users/Shared (every user can write there) is never a home, and only regular files are
# removed. A bundle is removed through no link on its path. Each path that could not be removed is
# named on standard error, and the exit status is then 1. The Veltrane process that started this
# keeps running, to report the result.
#
# Everything is removed below the Mac's root: / on a Mac; a simulated Mac hands its own in
# VELTRANE_MAC_ROOT, by its physical path. A root that is not a Mac's is refused, so that nothing
# else is touched, with the exit status 75: nothing was removed.
set -u

root=${VELTRANE_MAC_ROOT:-/}
root=${root%/}
if [ ! -f "$root/System/Library/CoreServices/SystemVersion.plist" ]; then
  echo "Veltrane Uninstaller: ${root:-/} is not the root of a Mac; nothing was removed." >&2
  exit 75
fi
bundle=${1:-}

launchctl="$root/bin/launchctl"
failed=0

not_removed() { # HOST-PATH
  echo "Veltrane Uninstaller: could not remove ${1#"$root"}" >&2
  failed=1
}

owner_of() { # PATH: the uid that owns it, not following a link
  ls -nd -- "$1" | awk '{print $3}'
}

# A folder itself, not a link to one, owned by the uid.
owned_folder() { # PATH UID
  [ -d "$1" ] && [ ! -L "$1" ] && [ "$(owner_of "$1")" = "$2" ]
}

# Removes the named regular files of a folder the uid owns. The folder is entered first and
# checked once entered, so that a folder swapped for a link meanwhile leads nowhere else; a link
# or anything else in a file's place is left alone.
remove_files_in() { # FOLDER UID NAME...
  local folder=$1 uid=$2 name
  shift 2
  (
    cd -P -- "$folder" 2> /dev/null && owned_folder . "$uid" || exit 0
    for name in "$@"; do
      if [ -f "$name" ] && [ ! -L "$name" ] && ! rm -f -- "$name" 2> /dev/null; then
        not_removed "$folder/$name"
      fi
    done
    exit "$failed"
  ) || failed=1
}

# The named files of a folder only root writes, where no user can plant anything.
remove_system_files() { # FOLDER NAME...
  local folder=$1 name
  shift
  for name in "$@"; do
    if [ -f "$folder/$name" ] && [ ! -L "$folder/$name" ] &&
       ! rm -f -- "$folder/$name" 2> /dev/null; then
      not_removed "$folder/$name"
    fi
  done
}

"$root/usr/bin/killall" Nudge "Veltrane Notifier" > /dev/null 2>&1

# Each user's own files; the agents are booted out of the user's session before their files go.
# Veltrane's own agent stays loaded: booting it out would stop the Veltrane that started this
# before it reports. With its file and its program gone it ends with the session.
for home in "$root"/Users/* "$root/private/var/root"; do
  [ "$home" = "$root/Users/Shared" ] && continue
  [ -d "$home" ] && [ ! -L "$home" ] || continue
  uid=$(owner_of "$home")
  owned_folder "$home/Library" "$uid" || continue
  planted=no
  for folder in Preferences LaunchAgents; do
    if [ -e "$home/Library/$folder" ] || [ -L "$home/Library/$folder" ]; then
      owned_folder "$home/Library/$folder" "$uid" || planted=yes
    fi
  done
  [ "$planted" = no ] || continue
  for label in com.dorvik.veltrane.headless com.github.macadmins.Nudge; do
    "$launchctl" bootout "gui/$uid/$label" > /dev/null 2>&1
  done
  remove_files_in "$home/Library/LaunchAgents" "$uid" \
    com.dorvik.veltrane.plist com.github.macadmins.Nudge.plist
  remove_files_in "$home/Library/Preferences" "$uid" \
    com.dorvik.veltrane.settings.plist com.dorvik.veltrane-runtime.plist \
    com.dorvik.veltrane-runtime.plist.lock com.github.macadmins.Nudge.json
done

remove_system_files "$root/Library/LaunchAgents" \
  com.dorvik.veltrane.plist com.dorvik.veltrane.headless.plist
remove_system_files "$root/Library/Preferences" com.dorvik.veltrane.settings.plist

if [ -x "$root/usr/sbin/pkgutil" ]; then
  for package in com.dorvik.veltrane.settings com.dorvik.veltrane.launchagent \
                 com.dorvik.veltrane.launchagent.headless; do
    "$root/usr/sbin/pkgutil" --forget "$package" > /dev/null 2>&1
  done
fi

# Removes the bundle at the path when the test accepts it: its parent folder is entered once,
# resolving links, and must then be the very folder the path names; the bundle is tested and
# removed relative to it, so that a folder on the path swapped for a link meanwhile leads nowhere
# else. A bundle whose path leads elsewhere is named and left as it is.
remove_bundle() { # HOST-PATH TEST
  local parent=${1%/*} name=${1##*/}
  (
    cd -P -- "$parent" 2> /dev/null || exit 0
    [ -e "$name" ] || [ -L "$name" ] || exit 0
    if [ "$(pwd -P)" != "$parent" ]; then
      echo "Veltrane Uninstaller: did not remove ${1#"$root"}: a link on its path leads elsewhere" >&2
      exit 1
    fi
    "$2" "$name" || exit 0
    rm -rf -- "$name" 2> /dev/null
    if [ -e "$name" ] || [ -L "$name" ]; then
      not_removed "$1"
    fi
    exit "$failed"
  ) || failed=1
}

# A Veltrane.app: a folder named *.app whose Info.plist names Veltrane's bundle identifier.
is_veltrane_bundle() { # PATH
  local info="$1/Contents/Info.plist"
  case $1 in *.app) ;; *) return 1 ;; esac
  [ -d "$1" ] && [ ! -L "$1" ] && [ -f "$info" ] && [ ! -L "$info" ] &&
    [ "$("$root/usr/libexec/PlistBuddy" -c "Print :CFBundleIdentifier" "$info" 2> /dev/null)" = \
      com.dorvik.veltrane ]
}

# The bundle that started this, wherever it is, when it is a Veltrane.app.
apps=("$root/Applications/Veltrane.app" "$root/Applications/Utilities/Veltrane.app")
case $bundle in
  "" | /Applications/Veltrane.app | /Applications/Utilities/Veltrane.app) ;;
  *) apps+=("$root$bundle") ;;
esac
for app in "${apps[@]}"; do
  remove_bundle "$app" is_veltrane_bundle
done
remove_bundle "$root/Applications/Veltrane Notifier.app" true

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "Veltrane has been removed from this Mac."
exit 0
