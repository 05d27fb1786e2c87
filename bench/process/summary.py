"""Sums up hyperfine's JSON export of scripts/bench-process: each command's mean over its
alternated rounds ("NAME #ROUND"), and the ratio of each of ours to its peer."""
import json
import sys
from collections import defaultdict

PAIRS = [("Veltrane --skip-macosversion", "Python plistlib script"),
         ("Veltrane --skip-macosversion", "durable write floor"),
         ("Veltrane --help", "bare C++ program")]

times = defaultdict(list)
for result in json.load(open(sys.argv[1]))["results"]:
    times[result["command"].rsplit(" #", 1)[0]].extend(result["times"])
mean = {name: sum(values) / len(values) for name, values in times.items()}
for name, seconds in mean.items():
    print(f"{name:32} {seconds * 1000:7.2f} ms  ({len(times[name])} runs)")
for ours, peer in PAIRS:
    print(f"ratio {ours} / {peer}: {mean[ours] / mean[peer]:.2f}")
