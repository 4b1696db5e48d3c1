// The host's side of runtime/web/Platform.cc, linked in with --js-library.
// Under node the program's standard streams are the process's descriptors
// 0, 1 and 2, with the system's own answers and error numbers. On a page,
// Module.terminal (web/Terminal.js) is all three: its read suspends the
// program (Asyncify) until a line or the end of input is there.
mergeInto(LibraryManager.library, {
  // The system's number of a refused call of node's fs, as a negative count.
  $webRefusal: function (error) {
    const number = require('os').constants.errno[error.code];
    if (number === undefined) throw error;
    return -number;
  },

  // Calls `call` again while the descriptor, left non-blocking by whoever
  // made it, has nothing to give or take yet.
  $webRetrying: function (call) {
    for (;;) {
      try {
        return call();
      } catch (error) {
        if (error.code !== 'EAGAIN') return webRefusal(error);
      }
    }
  },

  // Ends the program with main's `status`: this Emscripten's Asyncify drops
  // the value of a main that returns after a suspended read, and never exits.
  $webEnd: function (status) {
    try {
      exit(status);
    } catch (error) {
      if (!(error instanceof ExitStatus)) throw error;
    }
  },

  WebRead__deps: ['$Asyncify', '$webRetrying', '$webRefusal', '$webEnd'],
  WebRead: function (descriptor, buffer, capacity) {
    const terminal = Module['terminal'];
    if (terminal) {
      return Asyncify.handleSleep(function (wakeUp) {
        terminal.read(capacity, function (bytes) {
          HEAPU8.set(bytes, buffer);
          // Taken only when main returns before the next suspended read.
          Asyncify.asyncPromiseHandlers = {
            resolve: webEnd,
            reject: function (error) {
              throw error;
            },
          };
          wakeUp(bytes.length);
        });
      });
    }
    return webRetrying(function () {
      return require('fs').readSync(descriptor, HEAPU8, buffer, capacity, null);
    });
  },

  WebWrite__deps: ['$webRetrying', '$webRefusal'],
  WebWrite: function (descriptor, data, size) {
    const terminal = Module['terminal'];
    if (terminal) {
      terminal.write(descriptor, HEAPU8.slice(data, data + size));
      return size;
    }
    return webRetrying(function () {
      return require('fs').writeSync(descriptor, HEAPU8, data, size);
    });
  },

  // A console is a character device, as a terminal or /dev/null is.
  WebIsConsole: function (descriptor) {
    if (Module['terminal']) return 1;
    try {
      return require('fs').fstatSync(descriptor).isCharacterDevice() ? 1 : 0;
    } catch (error) {
      return 0;
    }
  },

  WebIsTerminal: function (descriptor) {
    if (Module['terminal']) return 1;
    return require('tty').isatty(descriptor) ? 1 : 0;
  },

  // The environment's variable `name` as UTF-8 at `buffer`: its length, or
  // -1 where it is unset or does not fit. A page has no environment.
  WebEnvironment: function (name, buffer, size) {
    if (Module['terminal']) return -1;
    const value = process.env[UTF8ToString(name)];
    if (value === undefined) return -1;
    const bytes = Buffer.from(value, 'utf8');
    if (bytes.length > size) return -1;
    HEAPU8.set(bytes, buffer);
    return bytes.length;
  },

  // The program's file name without its directory, as UTF-8 at `buffer`:
  // under node the script's, on a page the program's own; its length.
  WebModuleName: function (buffer, size) {
    const name = Module['terminal'] ? Module['thisProgram'] : require('path').basename(process.argv[1]);
    const bytes = new TextEncoder().encode(name).subarray(0, size);
    HEAPU8.set(bytes, buffer);
    return bytes.length;
  },
});
