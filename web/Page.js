// The page: one terminal, the program chosen (also as ?program=NAME in the
// address), a restart, and the exit status once the program ends. Each run
// is a fresh instance of the program's module (createNAME, from NAME.js)
// on a fresh line discipline. window.consolePage tells the tests what the
// terminal drew, whether the program waits for input and how it ended.
'use strict';

const kPrograms = ['rootmax', 'pairmask'];
// What a shell shows for a program that SIGINT ended: 128 + 2.
const kInterruptedStatus = 130;

const screen = new Terminal({cols: 100, rows: 30, screenReaderMode: true, convertEol: false});
const statusLine = document.getElementById('status');
const choice = document.getElementById('program');
let discipline = null;

function chosenProgram() {
  const asked = new URLSearchParams(location.search).get('program');
  return kPrograms.includes(asked) ? asked : kPrograms[0];
}

// Loads NAME.js once; resolves to its module factory.
function factory(name) {
  const global = 'create' + name;
  if (window[global]) return Promise.resolve(window[global]);
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = name + '.js';
    script.onload = () => resolve(window[global]);
    script.onerror = () => reject(new Error('cannot load ' + script.src));
    document.head.appendChild(script);
  });
}

function showEnd(text) {
  statusLine.textContent = text;
  window.consolePage.status = text;
}

function start() {
  const name = choice.value;
  // The run before, even one still loading, draws and reads nothing more.
  if (discipline) discipline.ended = true;
  screen.reset();
  const run = new LineDiscipline(screen, () => showEnd('exit status ' + kInterruptedStatus));
  discipline = run;
  window.consolePage = {
    program: name,
    status: null,
    drawn: () => run.drawn.slice(),
    waiting: () => run.waiting(),
    firstReadAt: () => run.firstReadAt,
  };
  statusLine.textContent = name + ' is running';
  factory(name).then((create) => create({
    terminal: run,
    thisProgram: name,
    onExit: (code) => {
      if (discipline === run && !run.ended) {
        run.ended = true;
        showEnd('exit status ' + code);
      }
    },
    onAbort: (what) => showEnd('aborted: ' + what),
  })).catch((error) => showEnd(String(error)));
  screen.focus();
}

screen.open(document.getElementById('terminal'));
screen.onData((text) => discipline && discipline.type(text));
for (const name of kPrograms) choice.add(new Option(name, name));
choice.value = chosenProgram();
choice.addEventListener('change', () => {
  const address = new URL(location.href);
  address.searchParams.set('program', choice.value);
  history.replaceState(null, '', address);
  start();
});
document.getElementById('restart').addEventListener('click', start);
start();
