#!/usr/bin/env python3
"""Prints how process PID reaches the PipeWire server: "native" when it plays
through its own PipeWire stream, "pulse" when through the PulseAudio service,
"none" when it has no playback stream. Reads the server's graph (pw-dump).
  stream_client.py PID"""
import json
import subprocess
import sys

pid = int(sys.argv[1])
graph = json.loads(subprocess.run(["pw-dump"], capture_output=True, text=True,
                                  check=True).stdout)
props = {o["id"]: (o.get("info") or {}).get("props") or {} for o in graph}


def is_playback(p):
    return p.get("media.class") == "Stream/Output/Audio"


def owned(p):
    return str(p.get("application.process.id")) == str(pid)


kinds = set()
for o in graph:
    p = props[o["id"]]
    if o["type"] != "PipeWire:Interface:Node" or not is_playback(p):
        continue
    # A PulseAudio client's stream names the program itself; a native one
    # names it through the client that made the node.
    client = props.get(p.get("client.id"), {})
    if owned(p) and client.get("client.api") == "pipewire-pulse":
        kinds.add("pulse")
    elif owned(client) and client.get("client.api") != "pipewire-pulse":
        kinds.add("native")
print(" ".join(sorted(kinds)) or "none")
