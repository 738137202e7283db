// The intro's sound on the audio thread: plays the blocks of 16-bit stereo
// samples the page sends, in order, silence when there are none, and reports
// how many it has played and at which frame of the audio clock.
class FarhavenSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.offset = 0;      // sample frames of blocks[0] already played
    this.played = 0;      // sample frames played from the queue since it started
    this.queue = 0;       // which queue the page is filling (see the page's restart)
    this.peak = 0;        // the largest sample played, in size
    this.underruns = 0;   // render quanta that ran out of samples while the queue ran
    this.running = false; // from the first block of a queue until it is cleared
    this.quanta = 0;
    this.port.onmessage = ({ data }) => {
      if (data.samples) {
        this.blocks.push(data.samples);
        this.running = true;
      } else if (data.restart !== undefined) {
        this.blocks = [];
        this.offset = 0;
        this.played = 0;
        this.queue = data.restart;
        this.running = false;
      } else if (data.clear) {
        this.blocks = [];
        this.offset = 0;
        this.running = false;
      }
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const n = left.length;
    let i = 0;
    while (i < n && this.blocks.length > 0) {
      const block = this.blocks[0];
      const take = Math.min(n - i, block.length / 2 - this.offset);
      for (let j = 0; j < take; ++j) {
        const l = block[2 * (this.offset + j)], r = block[2 * (this.offset + j) + 1];
        left[i + j] = l / 32768;
        right[i + j] = r / 32768;
        const size = Math.max(Math.abs(l), Math.abs(r));
        if (size > this.peak) this.peak = size;
      }
      i += take;
      this.offset += take;
      if (this.offset * 2 === block.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    if (i < n && this.running) ++this.underruns;
    this.played += i;
    left.fill(0, i);
    if (right !== left) right.fill(0, i);
    // Every other quantum: about 12 ms at 22 kHz.
    if (++this.quanta % 2 === 0) {
      this.port.postMessage({ queue: this.queue, played: this.played, frame: currentFrame + n,
                              peak: this.peak, underruns: this.underruns });
    }
    return true;
  }
}

registerProcessor('farhaven-sound', FarhavenSound);
