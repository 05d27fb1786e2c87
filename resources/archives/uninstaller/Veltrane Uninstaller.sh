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
# removed. A bundle is removed through no link on its path, and its Info.plist is read only from a
# bounded copy. Each path that could not be removed, and a started bundle that was left, is named
# on standard error, and the exit status is then 1. The Veltrane process that started this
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
    com.dorvik.veltrane-runtime.plist.lock com.dorvik.veltrane-agent.lock \
    com.github.macadmins.Nudge.json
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

# Sets `folder` to the folder this shell is in, with every link resolved and the whole name
# kept: a command substitution's result alone would drop the line feeds a name may end in.
physical_folder() {
  folder=$(pwd -P && echo .) && folder=${folder%??}
}

# Removes the bundle at the path when the test accepts it: its parent folder is entered once,
# resolving links, and must then be the very folder the path names; the bundle is tested and
# removed relative to it, so that a folder on the path swapped for a link meanwhile leads nowhere
# else. A bundle whose path leads elsewhere is named and left as it is. The bundle that started
# this must be there and pass the test, or the run fails saying why; any other is left alone then.
remove_bundle() { # HOST-PATH TEST STARTED(yes|no)
  local path=$1 parent=${1%/*} name=${1##*/} started=$3
  (
    stays() { # WHY
      echo "Veltrane Uninstaller: did not remove ${path#"$root"}: $1" >&2
      exit 1
    }
    left() { # WHY, told only of the bundle that started this
      [ "$started" = yes ] || exit 0
      stays "$1"
    }
    cd -P -- "$parent" 2> /dev/null || left "its folder could not be entered"
    [ -e "$name" ] || [ -L "$name" ] || left "it is not there"
    physical_folder && [ "$folder" = "$parent" ] || stays "a link on its path leads elsewhere"
    "$2" "$name" || left "it is not a Veltrane application"
    rm -rf -- "$name" 2> /dev/null
    if [ -e "$name" ] || [ -L "$name" ]; then
      not_removed "$path"
    fi
    exit "$failed"
  ) || failed=1
}

# Copies at most 64 KiB of the file within 10 s, so that what a user puts in its place (a FIFO
# that nobody writes, a device, a link) can neither hold root nor flood it. The calling shell must
# have no EXIT trap: a watchdog that is killed before it has dropped the traps it inherited runs
# that trap itself, and on a busy Mac that happens often enough to remove the copy before it is
# read.
bounded_copy() { # FILE COPY
  head -c 65536 -- "$1" > "$2" 2> /dev/null &
  local reader=$!
  (sleep 10 && kill -9 "$reader") > /dev/null 2>&1 &
  local watchdog=$!
  wait "$reader" 2> /dev/null # a reader killed at the limit is no news
  local status=$?
  kill "$watchdog" 2> /dev/null
  return "$status"
}

# A Veltrane.app: a folder named *.app whose Info.plist names Veltrane's bundle identifier. The
# bundle and its Contents are entered without following a link, and the Info.plist, which its
# owner can change at any time, is read from a bounded copy in a folder of root's own.
is_veltrane_bundle() { # NAME, in the folder that holds it
  case $1 in *.app) ;; *) return 1 ;; esac
  [ -d "$1" ] && [ ! -L "$1" ] || return 1
  (
    physical_folder && here=$folder && cd -P -- "$1/Contents" 2> /dev/null && physical_folder &&
      [ "$folder" = "$here/$1/Contents" ] && [ -f Info.plist ] && [ ! -L Info.plist ] || exit 1
    copy=$(mktemp -d) || exit 1
    identifier=
    bounded_copy Info.plist "$copy/Info.plist" &&
      identifier=$("$root/usr/libexec/PlistBuddy" -c "Print :CFBundleIdentifier" \
        "$copy/Info.plist" 2> /dev/null)
    rm -rf -- "$copy"
    [ "$identifier" = com.dorvik.veltrane ]
  )
}

# The usual places of the bundle, and the bundle that started this, wherever it is.
for app in /Applications/Veltrane.app /Applications/Utilities/Veltrane.app; do
  [ "$app" = "$bundle" ] || remove_bundle "$root$app" is_veltrane_bundle no
done
if [ -n "$bundle" ]; then
  remove_bundle "$root$bundle" is_veltrane_bundle yes
fi
remove_bundle "$root/Applications/Veltrane Notifier.app" true no

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "Veltrane has been removed from this Mac."
exit 0
