#!/bin/zsh
# Extension attribute: the macOS version Veltrane skips for the console user
# (--skip-macosversion), or "None".
#
# It runs as root on every inventory, so it reads the console user's runtime state only from a
# regular file of that user's (not a link, a FIFO or another user's file) under 1 MiB, through a
# copy of root's; the home folder comes whole from the user database. Paths are below the Mac's
# root: / on a Mac; a simulated Mac hands its own in VELTRANE_MAC_ROOT.
zmodload zsh/system zsh/stat || exit 1
root=${VELTRANE_MAC_ROOT%/}
state=$("$root/usr/bin/mktemp") || exit 1
trap '"$root/bin/rm" -f "$state"' EXIT

# Copies the console user's runtime state into $state; fails when there is none to be read.
copy_state() {
  local console user uid home fd
  local -A file
  console=$("$root/usr/sbin/scutil" <<< "show State:/Users/ConsoleUser")
  user=$(print -r -- "$console" | "$root/usr/bin/awk" '$1 == "Name" && $2 == ":" { print $3; exit }')
  uid=$(print -r -- "$console" | "$root/usr/bin/awk" '$1 == "UID" && $2 == ":" { print $3; exit }')
  [[ -n $user && $user != loginwindow && $uid == <-> ]] || return 1
  home=$("$root/usr/bin/dscl" . -read "/Users/$user" NFSHomeDirectory 2> /dev/null) || return 1
  home=${home#NFSHomeDirectory:}
  home=${home#$'\n'}
  home=${home# }
  [[ $home == /* ]] || return 1
  sysopen -r -o nofollow,nonblock -u fd \
    "$root$home/Library/Preferences/com.dorvik.veltrane-runtime.plist" 2> /dev/null || return 1
  if zstat -H file -f $fd && (( (file[mode] & 8#170000) == 8#100000 )) &&
     (( file[uid] == uid && file[size] < 1048576 )); then
    "$root/usr/bin/head" -c 1048576 <&$fd > "$state"
  else
    false
  fi
  local copied=$?
  exec {fd}<&-
  return $copied
}

# The value of a key of the copied state; fails when it has none.
value_of() { # KEY
  "$root/usr/libexec/PlistBuddy" -c "Print :$1" "$state" 2> /dev/null
}

# The text as the content of the result element, which no < or > in it can close.
result() { # TEXT
  local text=${1//&/&amp;}
  text=${text//</&lt;}
  print -r -- "<result>${text//>/&gt;}</result>"
}

skipped=
copy_state && skipped=$(value_of skipmacOSVersion)
result "${skipped:-None}"
