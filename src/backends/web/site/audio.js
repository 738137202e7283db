// The intro's sound in the page: an AudioContext at the intro's rate and the
// worklet (sound.js) that plays the blocks the program sends, on time, with
// the volume between them and the speaker.
import { moduleUrl } from './loader.js';
import { notice } from './notice.js';
import { address, status } from './state.js';

const kIntroRate = 22000;

export const sound = {
  context: null,
  node: null,
  queue: 0,        // the queue being filled; reports of older ones are stale
  report: null,    // the worklet's last report
  held: false,     // suspended by a pause, or resuming from one
  playing: false,  // the worklet has played: its device has started
  gain: null,      // the volume, between the worklet and the speaker
  volume: 1,       // 0 to 1, as the viewer set it
  muted: false,

  available() {
    return typeof AudioWorkletNode !== 'undefined' && window.isSecureContext;
  },

  // Why there is no sound, or '' when there can be or it was turned off.
  // (The program says what follows: the opening waits for a key.)
  missing() {
    if (address.virtualClock || address.params.has('nosound') || this.available()) return '';
    if (!window.isSecureContext) {
      return 'No sound: browsers give it only to pages on https or on this computer (localhost).';
    }
    return 'No sound: this browser has no AudioWorklet.';
  },

  // On a user gesture (a key, a click or a tap, a button): the context may
  // only start running then.
  start() {
    if (navigator.audioSession) navigator.audioSession.type = 'playback';  // past a ringer switch
    if (address.virtualClock || !this.available()) return;
    if (this.context) {
      if (this.context.state !== 'running' && !this.held) this.context.resume();
      return;
    }
    // The sound is mixed ahead and the frames follow what is heard, so a
    // longer output latency changes nothing on view; the larger blocks it
    // takes wake the audio threads less often.
    try {
      this.context = new AudioContext({ sampleRate: kIntroRate, latencyHint: 'playback' });
    } catch (error) {
      notice('sound', `No sound: ${error.message}`);
      return;
    }
    if (!this.held) this.context.resume();
    status.audio.state = this.context.state;
    this.context.onstatechange = () => { status.audio.state = this.context.state; };
    this.context.audioWorklet.addModule(moduleUrl('sound.js')).then(() => {
      this.node = new AudioWorkletNode(this.context, 'farhaven-sound',
                                       { numberOfInputs: 0, outputChannelCount: [2] });
      this.node.port.onmessage = ({ data }) => {
        if (data.queue === this.queue) this.report = data;
        status.audio.peakPlayed = data.peak;
        status.audio.underruns = data.underruns;
        status.audio.played = data.total;
        this.playing = true;
      };
      this.gain = new GainNode(this.context);
      this.setVolume(this.volume, this.muted);
      this.node.connect(this.gain).connect(this.context.destination);
      this.restart();
    }, (error) => notice('sound', `No sound: ${error.message}`));
  },

  // The frame of this queue's clock at the speaker by now, or -1 when the
  // sound does not run (or not at `rate`), as before the device has started
  // (which can take a second or more after the context). While held the
  // clock stands where the pause stopped it.
  heard(rate) {
    const context = this.context;
    if (!this.node || !this.playing || context.sampleRate !== rate) return -1;
    if (context.state !== 'running' && !this.held) return -1;
    const report = this.report;
    if (!report) return 0;
    // The audio clock at the speaker now, from its last timestamp.
    const stamp = context.getOutputTimestamp();
    let speaker = stamp.contextTime * rate;
    if (stamp.performanceTime > 0 && context.state === 'running') {
      speaker += Math.max(0, performance.now() - stamp.performanceTime) * rate / 1000;
    }
    return Math.max(0, report.clock + (speaker - report.frame));
  },

  restart() {
    this.queue++;
    this.report = null;
    if (this.node) this.node.port.postMessage({ restart: this.queue });
  },

  // The volume from 0 to 1, heard as a loudness: its square is the gain.
  setVolume(volume, muted) {
    this.volume = volume;
    this.muted = muted;
    if (this.gain) this.gain.gain.value = muted ? 0 : volume * volume;
  },

  // Samples to play from frame `start` of this queue's clock on.
  push(samples, start) {
    if (!this.node) return;
    let peak = status.audio.peakSent;
    for (let i = 0; i < samples.length; ++i) {
      const size = Math.abs(samples[i]);
      if (size > peak) peak = size;
    }
    status.audio.peakSent = peak;
    status.audio.pushed += samples.length / 2;
    this.node.port.postMessage({ samples, start }, [samples.buffer]);
  },

  stop() {
    if (this.node) this.node.port.postMessage({ clear: true });
    if (this.context && this.context.state === 'running') this.context.suspend();
  },

  // A pause stops the sound at once; the worklet's clock stands still with
  // the context, so it goes on from the same sample.
  pause() {
    this.held = true;
    if (this.context) this.context.suspend();
  },

  resume() {
    if (!this.held) return;
    if (!this.context) {
      this.held = false;
      return;
    }
    this.context.resume().then(() => { this.held = false; }, () => { this.held = false; });
  },
};
