// The page's terminal line discipline: what a Linux terminal does in
// canonical mode between xterm.js and a program, and between the program's
// output and the screen. It echoes what is typed; Backspace erases one
// character (a UTF-8 character, not a byte); Enter ends the line, which the
// program gets with LF (echoed CR LF); Ctrl+D at the start of a line ends
// the input, elsewhere hands the line over without LF; Ctrl+C ends the
// program, as SIGINT would, with the terminal's ^C. The program's LF shows
// as CR LF. Every byte drawn is kept in `drawn`, for the tests.
'use strict';

class LineDiscipline {
  // `screen` is the xterm.js terminal; `interrupted` is called on Ctrl+C.
  constructor(screen, interrupted) {
    this.screen = screen;
    this.interrupted = interrupted;
    this.line = [];       // the bytes of the line being typed
    this.ready = [];      // lines handed over, each a Uint8Array; an empty one is the end
    this.pending = null;  // the program's read waiting for a line: {capacity, deliver}
    this.ended = false;   // the program has ended: nothing more reaches it
    this.drawn = [];      // every byte drawn on the screen
    this.firstReadAt = null;
    this.encoder = new TextEncoder();
  }

  // Whether the program sits blocked reading, with nothing handed over.
  waiting() {
    return this.pending !== null && this.ready.length === 0;
  }

  // The program asks for at most `capacity` bytes; `deliver` gets them (none at the end).
  read(capacity, deliver) {
    if (this.firstReadAt === null) this.firstReadAt = performance.now();
    this.pending = {capacity, deliver};
    this.serve();
  }

  // The program writes `bytes` to its standard output or error: LF shows as CR LF.
  write(descriptor, bytes) {
    if (this.ended) return;
    const shown = [];
    for (const byte of bytes) {
      if (byte === 0x0a) shown.push(0x0d);
      shown.push(byte);
    }
    this.draw(Uint8Array.from(shown));
  }

  // What xterm.js hands over as typed: keys as text, one or more characters.
  type(text) {
    if (this.ended) return;
    for (const character of text) this.key(character);
  }

  key(character) {
    const code = character.codePointAt(0);
    if (code === 0x0d || code === 0x0a) {
      this.line.push(0x0a);
      this.echo('\r\n');
      this.handOver();
    } else if (code === 0x7f || code === 0x08) {
      this.erase();
    } else if (code === 0x04) {
      // At the start of a line the empty hand-over is the end of input.
      this.handOver();
    } else if (code === 0x03) {
      this.echo('^C');
      this.line = [];
      this.ended = true;
      this.pending = null;
      this.interrupted();
    } else if (code < 0x20 && code !== 0x09) {
      // Another control character goes into the line, echoed as ^X.
      this.line.push(code);
      this.echo('^' + String.fromCharCode(code + 0x40));
    } else {
      this.line.push(...this.encoder.encode(character));
      this.echo(character);
    }
  }

  // Erases the last character of the line: its UTF-8 continuation bytes and
  // its first byte; a control character shown as ^X takes two columns.
  erase() {
    if (this.line.length === 0) return;
    let start = this.line.length - 1;
    while (start > 0 && (this.line[start] & 0xc0) === 0x80) --start;
    const control = this.line[start] < 0x20 && this.line[start] !== 0x09;
    this.line.length = start;
    this.echo(control ? '\b\b  \b\b' : '\b \b');
  }

  handOver() {
    this.ready.push(Uint8Array.from(this.line));
    this.line = [];
    this.serve();
  }

  // Gives the waiting read the first line handed over, as much as it asks.
  serve() {
    if (this.pending === null || this.ready.length === 0) return;
    const {capacity, deliver} = this.pending;
    const first = this.ready[0];
    const given = first.subarray(0, capacity);
    if (given.length === first.length) {
      this.ready.shift();
    } else {
      this.ready[0] = first.subarray(capacity);
    }
    this.pending = null;
    deliver(given);
  }

  echo(text) {
    this.draw(this.encoder.encode(text));
  }

  draw(bytes) {
    for (const byte of bytes) this.drawn.push(byte);
    this.screen.write(bytes);
  }
}

// Node loads this file for the line discipline's own tests (tests/web/).
if (typeof module !== 'undefined') module.exports = {LineDiscipline};
