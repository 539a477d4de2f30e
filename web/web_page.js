// The page around the game (emscripten's pre-js: it runs in the module's scope, before main).
// It checks for WebGL 2, takes the save's lock so a second tab does not open the same save,
// mounts the save folder from IndexedDB, shows the loading bar, copies the save on to IndexedDB
// after each store write and when the page is hidden (never two copies at once), and exposes a
// small hook (window.breadshop) for tests and tools.
(function () {
  var SAVE = '/save';
  var loading = document.getElementById('loading');
  var bar = document.querySelector('#bar > div');
  var statusLine = document.getElementById('status');
  var hook = (window.breadshop = window.breadshop || {});
  hook.started = false;
  hook.storage = 'indexeddb';

  function message(text) {
    var box = document.getElementById('message');
    box.textContent = text;
    box.style.display = 'flex';
    loading.style.display = 'none';
  }
  // A failure shown once, over the game, while play goes on.
  var noticed = false;
  function noticeOnce(text) {
    if (noticed) return;
    noticed = true;
    var box = document.getElementById('notice');
    box.textContent = text;
    box.style.display = 'block';
    console.warn('breadshop: ' + text);
  }

  // Lines of the engine's log: errors stay errors; the rest is information.
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) {
    if (/^error: /.test(text) || /^breadshop: /.test(text)) console.error(text);
    else console.log(text);
  };
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (m) bar.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))).toFixed(1) + '%';
    if (text === '') bar.style.width = '100%';
  };

  // Sound starts on the first touch (or click or key), as browsers require of a page: every
  // audio context the game makes waits for it, so no browser sees sound start unasked.
  var NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  if (NativeAudioContext) {
    var contexts = [], touched = false;
    var GatedAudioContext = function (options) {
      var context = new NativeAudioContext(options);
      contexts.push(context);
      if (!touched) context.suspend();
      return context;
    };
    GatedAudioContext.prototype = NativeAudioContext.prototype;
    window.AudioContext = GatedAudioContext;
    if (window.webkitAudioContext) window.webkitAudioContext = GatedAudioContext;
    var gestures = ['touchstart', 'touchend', 'pointerdown', 'mousedown', 'keydown'];
    var firstGesture = function () {
      touched = true;
      contexts.forEach(function (c) { c.resume(); });
      gestures.forEach(function (t) { document.removeEventListener(t, firstGesture, true); });
    };
    gestures.forEach(function (t) { document.addEventListener(t, firstGesture, true); });
  }

  // ?scenePixels=N on the page's address sets the 3D scene's pixel cap (0: none), to compare.
  var scenePixels = /[?&]scenePixels=(\d+)/.exec(location.search);
  if (scenePixels) Module.preRun = (Module.preRun || []).concat(function () {
    arguments_.push('--scene-pixels', scenePixels[1]);
  });

  // Run dependencies exist only once the runtime is set up: everything that waits on them runs
  // before main, in order.
  Module.preRun = Module.preRun || [];
  var usable = true;
  Module.preRun.push(function () {
    var canvas = document.createElement('canvas');
    if (!canvas.getContext('webgl2')) {
      message('Bread Shop needs WebGL 2, which this browser does not offer (or has turned off). ' +
              'Try a current Chrome, Firefox or Safari, or turn on hardware acceleration.');
      hook.refused = 'webgl2';
      addRunDependency('webgl2');
      usable = false;
      return;
    }

    // One tab a save: a Web Lock held for the page's life, or where there is none (plain http on
    // a LAN) a BroadcastChannel asking whether another tab answers.
    addRunDependency('save-lock');
    function refuse() {
      hook.refused = 'other-tab';
      message('Bread Shop is already open in another tab. Close this one and play on there.');
    }
    function locked() { removeRunDependency('save-lock'); }
    if (navigator.locks && navigator.locks.request) {
      navigator.locks.request('breadshop-save', { ifAvailable: true }, function (lock) {
        if (!lock) { refuse(); return; }
        locked();
        return new Promise(function () {});  // held until the page goes
      });
    } else if (typeof BroadcastChannel !== 'undefined') {
      var channel = new BroadcastChannel('breadshop-save');
      var answered = false, mine = false;
      channel.onmessage = function (e) {
        if (e.data === 'who' && mine) channel.postMessage('here');
        if (e.data === 'here') answered = true;
      };
      channel.postMessage('who');
      setTimeout(function () {
        if (answered) { refuse(); return; }
        mine = true;
        locked();
      }, 250);
    } else {
      locked();
    }
  });

  // The save folder from IndexedDB; where IndexedDB fails (private mode, no quota), play in memory.
  Module.preRun.push(function () {
    if (!usable) return;
    FS.mkdir(SAVE);
    var inMemory = function (why) {
      hook.storage = 'memory';
      arguments_.push('--memory');  // main's arguments (this runs in the module's scope)
      noticeOnce('This browser cannot keep the save (' + why + '): progress lasts until the page closes.');
    };
    try {
      FS.mount(IDBFS, {}, SAVE);
    } catch (e) {
      inMemory(String(e));
      return;
    }
    addRunDependency('save-load');
    FS.syncfs(true, function (err) {
      if (err) inMemory(String(err && err.message || err));
      else try { FS.mkdir(SAVE + '/breadshop'); } catch (e) { /* there already */ }
      // Files a tool lays into the save folder before the game opens it (window.breadshop.seed,
      // name to bytes, set before the page loads): a benchmark's late shop.
      if (!err && hook.seed) Object.keys(hook.seed).forEach(function (name) {
        FS.writeFile(SAVE + '/breadshop/' + name, hook.seed[name]);
      });
      removeRunDependency('save-load');
    });
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
  });

  // Copies the save folder on to IndexedDB: one copy at a time, another after it when asked meanwhile.
  var syncing = false, again = false, waiters = [];
  hook.syncs = 0;
  Module.breadshopSync = function (done) {
    if (done) waiters.push(done);
    if (hook.storage !== 'indexeddb') { waiters.splice(0).forEach(function (f) { f(); }); return; }
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      hook.syncs++;
      if (err) noticeOnce('The save could not be written to this browser\'s storage (' +
                          String(err && err.message || err) + '): progress lasts until the page closes.');
      if (again) { again = false; Module.breadshopSync(); return; }
      waiters.splice(0).forEach(function (f) { f(); });
    });
  };
  // Hidden or going away: the game writes everything, then the copy.
  function away() {
    if (!hook.started) return;
    Module._breadshop_suspend();
    Module.breadshopSync();
  }
  document.addEventListener('visibilitychange', function () { if (document.hidden) away(); });
  window.addEventListener('pagehide', away);

  Module.breadshopStarted = function () {
    hook.started = true;
    loading.style.display = 'none';
  };
  Module.breadshopFailed = function (why) { message('Bread Shop could not start: ' + why); };
  Module.breadshopEnded = function () { message('The shop is closed. Reload the page to play again.'); };

  // Test hooks: the game's JSON report, a callback that throws, frame timing restarted, the sound output's state, a
  // promise of the save written.
  hook.report = function () {
    var text = Module.ccall('breadshop_report', 'string', [], []);
    return text ? JSON.parse(text) : null;
  };
  hook.throwInCallback = function () { Module._breadshop_throw_in_callback(); };
  hook.restartTiming = function () { Module._breadshop_restart_timing(); };
  hook.audioState = function () {
    var sdl = Module.SDL2;
    return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
  };
  hook.saved = function () {
    return new Promise(function (resolve) { away(); Module.breadshopSync(resolve); });
  };
})();
