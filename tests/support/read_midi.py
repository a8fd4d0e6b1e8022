"""Lists a Standard MIDI File's header and events as JSON, read by mido, a reader independent of the program's.

Usage: python3 read_midi.py FILE
Prints {"type", "ticksPerBeat", "tracks": [[event, ...], ...]}; each event has "tick" (absolute), "type" and the
fields of its kind.
"""
import json
import sys

import mido


def describe(message, tick):
    event = {"tick": tick, "type": message.type}
    if message.type == "set_tempo":
        event["tempo"] = message.tempo
    elif message.type == "time_signature":
        event.update(numerator=message.numerator, denominator=message.denominator,
                     clocks=message.clocks_per_click, thirtySeconds=message.notated_32nd_notes_per_beat)
    elif message.type in ("note_on", "note_off"):
        event.update(channel=message.channel, note=message.note, velocity=message.velocity)
    return event


def main():
    midi = mido.MidiFile(sys.argv[1])
    tracks = []
    for track in midi.tracks:
        tick = 0
        events = []
        for message in track:
            tick += message.time
            events.append(describe(message, tick))
        tracks.append(events)
    json.dump({"type": midi.type, "ticksPerBeat": midi.ticks_per_beat, "tracks": tracks}, sys.stdout)


if __name__ == "__main__":
    main()
