// Whether the player can see the game: the web main pauses it while the page is hidden, has lost
// focus (Module.heliBlurred) or shows the hint to turn the phone (Module.heliTurned), and counts every time it went away (Module.heliAwayCount), so
// that a span with no animation frame in it — a hidden tab, a frozen page — is paused over too.
Module['heliBlurred'] = false;
Module['heliAwayCount'] = 0;
document.addEventListener('visibilitychange', function () { if (document.hidden) Module['heliAwayCount']++; });
window.addEventListener('blur', function () { Module['heliBlurred'] = true; Module['heliAwayCount']++; });
window.addEventListener('focus', function () { Module['heliBlurred'] = false; });
document.addEventListener('freeze', function () { Module['heliAwayCount']++; });
// A phone held sideways shows the hint to turn it (web/index.html) over the game, which waits.
(function () {
  var turned = window.matchMedia ? window.matchMedia('(orientation: landscape) and (max-height: 540px) and (pointer: coarse)') : null;
  Module['heliTurned'] = !!(turned && turned.matches);
  if (turned && turned.addEventListener)
    turned.addEventListener('change', function () {
      Module['heliTurned'] = turned.matches;
      if (turned.matches) Module['heliAwayCount']++;
    });
})();

// Runs before the game's main. The data directory (/data: preferences, save files,
// analytics.jsonl) lives in the browser's IndexedDB: it is read into memory before main starts,
// and written back after every write to a file under it (the close of a file opened for writing,
// a rename, a removal), one sync at a time, so progress survives a reload.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var dir = '/data';
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('heli-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('[error] web: cannot read the saved data from IndexedDB: ' + err);
    watchWrites();  // only now: the read itself writes the files it brings in
    removeRunDependency('heli-data');
  });

  var scheduled = false, busy = false, again = false;
  function under(path) {
    return typeof path === 'string' && (path === dir || path.indexOf(dir + '/') === 0);
  }
  function sync() {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.error('[error] web: cannot write the saved data to IndexedDB: ' + err);
      Module['heliSyncs'] = (Module['heliSyncs'] || 0) + 1;
      if (again) { again = false; sync(); }
    });
  }
  function schedule() {  // once per turn of the event loop, after the frame that wrote
    if (scheduled) return;
    scheduled = true;
    setTimeout(function () { scheduled = false; sync(); }, 0);
  }
  function watchWrites() {
    var close = FS.close;
    FS.close = function (stream) {
      var wrote = stream && (stream.flags & 3) !== 0 && under(stream.path);
      var result = close.apply(this, arguments);
      if (wrote) schedule();
      return result;
    };
    var rename = FS.rename;
    FS.rename = function (from, to) {
      var result = rename.apply(this, arguments);
      if (under(to) || under(from)) schedule();
      return result;
    };
    var unlink = FS.unlink;
    FS.unlink = function (path) {
      var result = unlink.apply(this, arguments);
      if (under(path)) schedule();
      return result;
    };
  }
  // Whether everything written so far is in IndexedDB (the tests wait for it before a reload).
  Module['heliDataSynced'] = function () { return !scheduled && !busy && !again; };
  // A page that is being hidden or left may not come back: write now.
  document.addEventListener('visibilitychange', function () { if (document.hidden) schedule(); });
  window.addEventListener('pagehide', function () { sync(); });
});
