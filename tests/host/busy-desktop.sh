#!/bin/sh
# Another X client kept busy beside the tests, as on a designer's desktop: a window resized in a loop under a window
# manager. Run it under with-xvfb.sh; it stops when killed.
xmessage -geometry 400x300+10+10 "busy" >/dev/null 2>&1 &
message=$!
trap 'kill $message 2>/dev/null' EXIT
trap 'exit 143' TERM INT

window=
while [ -z "$window" ] && kill -0 $message 2>/dev/null; do
    window=$(xdotool search --class xmessage 2>/dev/null | head -1)
done

i=0
while kill -0 $message 2>/dev/null; do
    i=$((i + 1))
    xdotool windowsize "$window" $((300 + i % 40 * 15)) $((200 + i % 30 * 12)) 2>/dev/null
    sleep 0.02
done
