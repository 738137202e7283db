// The intro's sound on the audio thread. The page sends blocks of 16-bit
// stereo samples, each with the frame of this queue's clock at which it
// plays: the clock counts every frame put out since the queue started, so a
// block that comes late loses its late part and the sound stays on time;
// where no samples are there, it plays silence. It reports its clock, and the
// audio frame at which it stood, to the page, with the frames put out in all.
class FarhavenSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];     // {start, samples}, in order
    this.clock = 0;       // frames put out since the queue started
    this.total = 0;       // frames put out since the worklet started
    this.queue = 0;       // which queue the page is filling (see the page's restart)
    this.peak = 0;        // the largest sample played, in size
    this.underruns = 0;   // render quanta that ran out of samples while the queue ran
    this.running = false; // from the first block of a queue until it is cleared
    this.quanta = 0;
    this.port.onmessage = ({ data }) => {
      if (data.samples) {
        this.blocks.push({ start: data.start, samples: data.samples });
        this.running = true;
      } else if (data.restart !== undefined) {
        this.blocks = [];
        this.clock = 0;
        this.queue = data.restart;
        this.running = false;
      } else if (data.clear) {
        this.blocks = [];
        this.running = false;
      }
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const n = left.length;
    let i = 0, silent = false;
    while (i < n) {
      const now = this.clock + i;
      const block = this.blocks[0];
      if (block && block.start + block.samples.length / 2 <= now) {
        this.blocks.shift();  // its time has passed
        continue;
      }
      const until = block ? Math.min(n, i + block.start - now) : n;
      if (until > i) {
        left.fill(0, i, until);
        if (right !== left) right.fill(0, i, until);
        silent = true;
        i = until;
        continue;
      }
      const offset = now - block.start;
      const take = Math.min(n - i, block.samples.length / 2 - offset);
      for (let j = 0; j < take; ++j) {
        const l = block.samples[2 * (offset + j)], r = block.samples[2 * (offset + j) + 1];
        left[i + j] = l / 32768;
        right[i + j] = r / 32768;
        const size = Math.max(Math.abs(l), Math.abs(r));
        if (size > this.peak) this.peak = size;
      }
      i += take;
    }
    if (silent && this.running) ++this.underruns;
    this.clock += n;
    this.total += n;
    // Every eighth quantum: about 46 ms at 22 kHz.
    if (++this.quanta % 8 === 0) {
      this.port.postMessage({ queue: this.queue, clock: this.clock, frame: currentFrame + n,
                              total: this.total, peak: this.peak, underruns: this.underruns });
    }
    return true;
  }
}

registerProcessor('farhaven-sound', FarhavenSound);
