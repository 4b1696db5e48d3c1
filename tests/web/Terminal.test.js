// The page's line discipline (web/Terminal.js) on its own, under node's test
// runner: each row types keys while the program reads with a capacity, and
// gives what the reads delivered, what was drawn, and whether Ctrl+C ended
// the program.
'use strict';

const assert = require('node:assert');
const path = require('node:path');
const test = require('node:test');

const {LineDiscipline} = require(path.join(__dirname, '..', '..', 'web', 'Terminal.js'));

// What a run of `keys` gives to reads of `capacity` bytes, one read waiting
// at a time as the program's are; a read given nothing is the end of input.
function run(keys, capacity = 128) {
  const drawn = [];
  const screen = {write: (bytes) => drawn.push(...bytes)};
  let interrupted = false;
  const discipline = new LineDiscipline(screen, () => { interrupted = true; });
  const reads = [];
  const readNext = () => {
    if (reads.length > 0 && reads[reads.length - 1] === '') return;
    discipline.read(capacity, (bytes) => {
      reads.push(Buffer.from(bytes).toString('utf8'));
      readNext();
    });
  };
  readNext();
  discipline.type(keys);
  return {reads, drawn: Buffer.from(drawn).toString('utf8'), interrupted};
}

const rows = [
  // Enter hands the line over with LF, echoed CR LF.
  {keys: 'ab\r', reads: ['ab\n'], drawn: 'ab\r\n'},
  // Backspace erases the whole last character, both bytes of ж.
  {keys: 'пж\x7f р\r', reads: ['п р\n'], drawn: 'пж\b \b р\r\n'},
  {keys: '😀\x7fa\r', reads: ['a\n'], drawn: '😀\b \ba\r\n'},
  // At the start of a line it erases nothing.
  {keys: '\x7f\x7fa\r', reads: ['a\n'], drawn: 'a\r\n'},
  // A control character shows as ^X, two columns that Backspace erases.
  {keys: '\x01\x7f\r', reads: ['\n'], drawn: '^A\b\b  \b\b\r\n'},
  // Ctrl+D hands the line over without LF; at a line's start it is the end.
  {keys: 'п р\x04', reads: ['п р'], drawn: 'п р'},
  {keys: 'п р\x04\x04', reads: ['п р', ''], drawn: 'п р'},
  {keys: '\x04', reads: [''], drawn: ''},
  {keys: 'a\r\x04', reads: ['a\n', ''], drawn: 'a\r\n'},
  // Ctrl+C ends the program: the line so far never reaches it.
  {keys: '12\x03', reads: [], drawn: '12^C', interrupted: true},
  {keys: '1\r2\x03', reads: ['1\n'], drawn: '1\r\n2^C', interrupted: true},
];

test('the keys typed reach the program and the screen as on a terminal', () => {
  for (const row of rows) {
    const got = run(row.keys);
    const context = `keys ${JSON.stringify(row.keys)}`;
    assert.deepStrictEqual(got.reads, row.reads, context);
    assert.strictEqual(got.drawn, row.drawn, context);
    assert.strictEqual(got.interrupted, row.interrupted === true, context);
  }
});

test('a read takes at most its capacity, and the rest of the line waits', () => {
  assert.deepStrictEqual(run('abcde\r', 2).reads, ['ab', 'cd', 'e\n']);
  assert.deepStrictEqual(run('ab\rcd\r', 5).reads, ['ab\n', 'cd\n']);
});

test("the program's LF shows as CR LF, and nothing shows once it has ended", () => {
  const drawn = [];
  const discipline = new LineDiscipline({write: (bytes) => drawn.push(...bytes)}, () => {});
  discipline.write(1, new TextEncoder().encode('a\nб\r\n'));
  discipline.type('\x03');
  discipline.write(2, new TextEncoder().encode('late\n'));
  assert.strictEqual(Buffer.from(drawn).toString('utf8'), 'a\r\nб\r\r\n^C');
});
