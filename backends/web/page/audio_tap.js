// The capture tap for tests: passes every block the audio graph delivers to the page.
class QelTap extends AudioWorkletProcessor {
  process(inputs) {
    const channel = inputs[0] && inputs[0][0];
    if (channel) this.port.postMessage(channel.slice());
    return true;
  }
}
registerProcessor('qel-tap', QelTap);
