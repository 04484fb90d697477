// The data directory (/data) lives in the browser's IndexedDB. Before main runs, the stored files are
// read into memory; afterwards every finished write under /data (a rename, which ends each atomic
// write, or the close of a file written in place, as the analytics queue is) schedules one write-back
// a moment later, so a burst of saves costs one. Leaving or hiding the page writes back at once.
(function () {
  var dir = '/data';
  var delayMs = 250;
  var timer = null, busy = false, again = false;
  function under(path) { return typeof path === 'string' && (path === dir || path.indexOf(dir + '/') === 0); }
  function writeBack() {
    if (timer !== null) { clearTimeout(timer); timer = null; }
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.warn('[Storage] Unable to keep the saves in IndexedDB: ' + err);
      Module.mbStorage.writes++;
      if (again) { again = false; writeBack(); }
    });
  }
  function soon() { if (timer === null) timer = setTimeout(writeBack, delayMs); }
  Module.mbStorage = { writes: 0, flush: writeBack };
  Module.preRun = Module.preRun || [];
  if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
  Module.preRun.push(function () {
    FS.mkdir(dir);
    FS.mount(IDBFS, {}, dir);
    addRunDependency('mb-storage');
    FS.syncfs(true, function (err) {
      if (err) console.warn('[Storage] Unable to read the saves from IndexedDB: ' + err);
      var rename = FS.rename;
      FS.rename = function (from, to) {
        var r = rename.apply(FS, arguments);
        if (under(to)) soon();
        return r;
      };
      var close = FS.close;
      FS.close = function (stream) {
        var written = stream && under(stream.path) && (stream.flags & 3) !== 0;  // O_WRONLY or O_RDWR
        var r = close.apply(FS, arguments);
        if (written) soon();
        return r;
      };
      var unlink = FS.unlink;
      FS.unlink = function (path) {
        var r = unlink.apply(FS, arguments);
        if (under(path)) soon();
        return r;
      };
      document.addEventListener('visibilitychange', function () { if (document.visibilityState === 'hidden') writeBack(); });
      window.addEventListener('pagehide', writeBack);
      removeRunDependency('mb-storage');
    });
  });
})();
