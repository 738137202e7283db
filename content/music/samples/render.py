#!/usr/bin/env python3
"""Renders the module's instrument samples from the FluidR3 GM sound font.

    content/music/samples/render.py [NAME...]

Reads ../song/samples.txt, and for every sample of voice `font` (or only the named
ones) plays its notes through fluidsynth at 44100 Hz (no reverb, no chorus), resamples
the result with sox to the rate the module plays it at, trims, loops and scales it, and
writes it as an 8-bit mono WAV beside this script. The WAVs are committed: a build reads
them and needs neither fluidsynth nor the sound font. Each WAV carries the parameters it
was made from (an INFO comment), and the build refuses a WAV whose parameters no longer
match samples.txt.

Needs fluidsynth, fluid-soundfont-gm and sox (Debian packages of the same names).

Parameters of a `font` sample (times in seconds of the finished sample):
  file F            the WAV, relative to samples.txt
  program P | kit K a General MIDI program (0-127) or a drum kit of bank 128
  stack P S C G...  more voices layered on the first, four numbers each: program P, its
                    keys S semitones away, C cents off (a pitch bend), at G times the
                    first voice's level; a detuned stack beats, so its loop should last
                    a whole number of beats
  lowpass F         a two-pole low-pass at F Hz over the mix (default none)
  treble G F        a high shelf over the mix: G dB above about F Hz (default none); the
                    presence of a hat, a cymbal or a lead, before the peak is scaled
  thump A B T G     a sine layered under the font's drum: its pitch falls from A to B Hz
                    (time constant 25 ms), it dies away with time constant T, G times the
                    font voices' peak; the body of a kick
  snap T G H        white noise layered on it (a fixed seed), high-passed at H Hz, dying
                    away with time constant T, G times the font voices' peak; a snare's
                    rattle, a cymbal's air
  shape H T         after H seconds from the onset the mix dies away with time constant T:
                    a tighter drum than the font's own decay
  key K...          MIDI note(s) played together (a chord for the pads)
  velocity V        note-on velocity, 1 to 127
  note N            the tracker note at which the sample sounds its keys (C-3: stored at
                    16726 Hz; C-2: 8363 Hz)
  hold H            how long the notes are held (default: length)
  length L          the sample's length
  loop A B          loop from A to B, the end crossfaded over `crossfade` into what leads
                    up to A, so that the jump back is seamless; A is moved by at most a
                    few milliseconds to where the two sides match best
  crossfade X       (default 0.05)
  fade X            a one-shot's fade-out at its end (default 0.004)
  drive D           soft clipping (tanh) before scaling: a denser, louder sound for the
                    same peak (default none)
  level V           peak as a fraction of full scale
"""

import math
import os
import re
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES_TXT = os.path.join(HERE, "..", "song", "samples.txt")
SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RENDER_RATE = 44100

NOTE_NAMES = ["C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"]
PERIODS = [
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
]


def note_rate(note):
    """The rate at which a sample plays on a tracker note: C-2 is 8363 Hz."""
    index = (int(note[2]) - 1) * 12 + NOTE_NAMES.index(note[:2])
    return 8363.0 * 428.0 / PERIODS[index]


def words(line):
    """Splits a line as farhaven-music does: blanks and | separate, # starts a comment."""
    out, i = [], 0
    while i < len(line):
        c = line[i]
        if c == "#":
            break
        if c in " \t\r|":
            i += 1
        elif c == '"':
            end = line.index('"', i + 1)
            out.append(line[i:end + 1])
            i = end + 1
        else:
            m = re.compile(r"[^ \t\r|]*").match(line, i)
            out.append(m.group(0))
            i = m.end()
    return out


def read_samples(path):
    samples = []
    with open(path) as f:
        for text in f:
            w = words(text.rstrip("\n"))
            if not w:
                continue
            if w[0] == "sample":
                samples.append({"slot": int(w[1]), "name": w[2].strip('"'), "voice": w[3],
                                "params": {}})
            elif w[0] not in ("volume", "finetune"):
                samples[-1]["params"][w[0]] = w[1:]
    return samples


def signature(params):
    """The parameter text a WAV records; farhaven-music builds the same from samples.txt."""
    return "".join(k + " " + " ".join(params[k]) + "\n" for k in sorted(params))


def midi_file(channel, program, keys, velocity, hold, total, cents=0):
    """A type-0 MIDI file: program change, the pitch bend for `cents` (the default bend
    range of two semitones), the notes, their release, and a last event at `total`
    seconds so that the release tail is rendered (120 bpm, 480 ticks a beat)."""
    def vlq(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.insert(0, 0x80 | (n & 0x7F))
            n >>= 7
        return bytes(out)

    ticks = lambda s: int(round(s * 960))
    ev = bytes([0x00, 0xC0 | channel, program])
    bend = max(0, min(16383, 8192 + int(round(cents * 8192 / 200))))
    ev += bytes([0x00, 0xE0 | channel, bend & 0x7F, bend >> 7])
    for k in keys:
        ev += bytes([0x00, 0x90 | channel, k, velocity])
    ev += vlq(ticks(hold)) + bytes([0x80 | channel, keys[0], 0])
    for k in keys[1:]:
        ev += bytes([0x00, 0x80 | channel, k, 0])
    ev += vlq(ticks(total) - ticks(hold)) + bytes([0xB0 | channel, 0x07, 100])
    ev += bytes([0x00, 0xFF, 0x2F, 0x00])
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" +
            struct.pack(">I", len(ev)) + ev)


def read_float_wav(path):
    data = open(path, "rb").read()
    pos, fmt, pcm = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            pcm = body
        pos += 8 + size + (size & 1)
    channels, bits = fmt[1], fmt[5]
    assert fmt[0] in (3, 0xFFFE) and bits == 32, "expected 32-bit float: %s" % path
    values = struct.unpack("<%df" % (len(pcm) // 4), pcm)
    return [sum(values[i:i + channels]) / channels for i in range(0, len(values), channels)]


def write_float_wav(path, x, rate):
    """A mono 32-bit float WAV, for sox."""
    data = struct.pack("<%df" % len(x), *x)
    fmt = struct.pack("<HHIIHH", 3, 1, rate, rate * 4, 4, 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE" +
                b"fmt " + struct.pack("<I", len(fmt)) + fmt +
                b"data" + struct.pack("<I", len(data)) + data)


def add_layers(p, mix):
    """Layers the synthesised thump and snap on the font voices, from their onset."""
    if not any(k in p for k in ("thump", "snap", "shape")):
        return mix
    peak = max(abs(v) for v in mix) or 1.0
    onset = next(i for i, v in enumerate(mix) if abs(v) > peak / 300)
    out = list(mix)
    dt = 1.0 / RENDER_RATE
    if "thump" in p:
        a, b, t, g = (float(v) for v in p["thump"])
        phase = 0.0
        for i in range(onset, len(out)):
            s = (i - onset) * dt
            phase += 2 * math.pi * (b + (a - b) * math.exp(-s / 0.025)) * dt
            # A 1 ms rise, so the layer starts without a click of its own.
            rise = min(1.0, s / 0.001)
            out[i] += g * peak * rise * math.exp(-s / t) * math.sin(phase)
    if "snap" in p:
        t, g, h = (float(v) for v in p["snap"])
        seed, prev_in, prev_out = 12345, 0.0, 0.0
        k = 1.0 / (1.0 + 2 * math.pi * h * dt)
        for i in range(onset, len(out)):
            s = (i - onset) * dt
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            white = seed / float(0x3FFFFFFF) - 1.0
            prev_out = k * (prev_out + white - prev_in)
            prev_in = white
            out[i] += g * peak * math.exp(-s / t) * prev_out
    if "shape" in p:
        h, t = (float(v) for v in p["shape"])
        for i in range(onset, len(out)):
            s = (i - onset) * dt
            if s > h:
                out[i] *= math.exp(-(s - h) / t)
    return out


def render(params, work):
    p = {k: v for k, v in params.items()}
    num = lambda k, d=None: float(p[k][0]) if k in p else d
    length = num("length")
    hold = num("hold", length)
    keys = [int(k) for k in p["key"]]
    velocity = int(num("velocity", 100))
    if "kit" in p:
        channel, program = 9, int(p["kit"][0])
    else:
        channel, program = 0, int(p["program"][0])
    # The first voice, then each voice of the stack: (program, semitones, cents, gain).
    voices = [(program, 0, 0.0, 1.0)]
    stack = p.get("stack", [])
    for i in range(0, len(stack) - 3, 4):
        voices.append((int(stack[i]), int(stack[i + 1]), float(stack[i + 2]),
                       float(stack[i + 3])))
    mix = None
    for n, (prog, semis, cents, gain) in enumerate(voices):
        mid = os.path.join(work, "note%d.mid" % n)
        raw = os.path.join(work, "raw%d.wav" % n)
        with open(mid, "wb") as f:
            f.write(midi_file(channel, prog, [k + semis for k in keys], velocity, hold,
                              max(hold, length) + 0.3, cents))
        subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.5",
                        "-r", str(RENDER_RATE), "-O", "float", "-T", "wav", "-F", raw,
                        SOUND_FONT, mid], check=True, stdout=subprocess.DEVNULL)
        y = read_float_wav(raw)
        if mix is None:
            mix = [gain * v for v in y]
        else:
            mix = [a + gain * b for a, b in zip(mix, y + [0.0] * (len(mix) - len(y)))]
    mix = add_layers(p, mix)
    raw = os.path.join(work, "mix.wav")
    write_float_wav(raw, mix, RENDER_RATE)
    out = os.path.join(work, "rate.wav")
    rate = note_rate(p["note"][0])
    effects = ["treble", p["treble"][0], p["treble"][1]] if "treble" in p else []
    effects += ["lowpass", "-2", p["lowpass"][0]] if "lowpass" in p else []
    subprocess.run(["sox", "-V1", "-D", raw, "-e", "floating-point", "-b", "32", "-c", "1", out]
                   + effects + ["rate", "-v", "%.3f" % rate], check=True)
    x = read_float_wav(out)

    # From the attack: skip what comes before the sound reaches 1/300 of its peak.
    peak = max(abs(v) for v in x)
    start = next(i for i, v in enumerate(x) if abs(v) > peak / 300)
    start = max(0, start - int(rate * 0.001))
    x = x[start:start + int(round(length * rate))]

    loop_start = loop_length = 0
    if "loop" in p:
        a, b = (int(round(float(v) * rate)) & ~1 for v in p["loop"])
        fade = int(round(num("crossfade", 0.05) * rate))
        fade = min(fade, a)
        # Where the material before A looks most like the material before B.
        def match(s):
            num_ = sum(x[b - fade + i] * x[s - fade + i] for i in range(fade))
            den = math.sqrt(sum(x[b - fade + i] ** 2 for i in range(fade)) *
                            sum(x[s - fade + i] ** 2 for i in range(fade))) or 1.0
            return num_ / den
        span = int(rate * 0.004) & ~1
        best = max(range(max(fade, a - span), a + span + 1, 2), key=match)
        a = best
        for i in range(fade):
            t = 0.5 - 0.5 * math.cos(math.pi * (i + 0.5) / fade)
            x[b - fade + i] = x[b - fade + i] * (1 - t) + x[a - fade + i] * t
        x = x[:b]
        loop_start, loop_length = a, b - a
    else:
        fade = int(round(num("fade", 0.004) * rate))
        for i in range(fade):
            x[len(x) - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / fade)
        # Two silent bytes first: a one-shot's idle loop plays them.
        x = [0.0, 0.0] + x
    if len(x) % 2:
        x.append(0.0)

    drive = num("drive")
    if drive:
        peak = max(abs(v) for v in x) or 1.0
        x = [math.tanh(drive * v / peak) for v in x]
    level = num("level", 0.95)
    peak = max(abs(v) for v in x) or 1.0
    pcm = [max(-128, min(127, int(math.floor(v * level * 127.0 / peak + 0.5)))) for v in x]
    return pcm, loop_start, loop_length, int(round(rate))


def write_wav(path, pcm, loop_start, loop_length, rate, comment):
    data = bytes((v + 128) & 0xFF for v in pcm)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    chunks += b"data" + struct.pack("<I", len(data)) + data + (b"\0" if len(data) & 1 else b"")
    if loop_length:
        smpl = struct.pack("<9I", 0, 0, 0, 60, 0, 0, 0, 1, 0)
        smpl += struct.pack("<6I", 0, 0, loop_start, loop_start + loop_length - 1, 0, 0)
        chunks += b"smpl" + struct.pack("<I", len(smpl)) + smpl
    text = comment.encode("ascii") + b"\0"
    if len(text) & 1:
        text += b"\0"
    info = b"INFO" + b"ICMT" + struct.pack("<I", len(text)) + text
    chunks += b"LIST" + struct.pack("<I", len(info)) + info
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks)


def main():
    wanted = set(sys.argv[1:])
    base = os.path.dirname(SAMPLES_TXT)
    with tempfile.TemporaryDirectory() as work:
        for s in read_samples(SAMPLES_TXT):
            if s["voice"] != "font" or (wanted and s["name"] not in wanted):
                continue
            pcm, ls, ll, rate = render(s["params"], work)
            path = os.path.normpath(os.path.join(base, s["params"]["file"][0]))
            write_wav(path, pcm, ls, ll, rate, signature(s["params"]))
            print("%-12s %6d bytes at %5d Hz%s" % (
                s["name"], len(pcm), rate,
                ", loop %d + %d" % (ls, ll) if ll else ""))


if __name__ == "__main__":
    main()
