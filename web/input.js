// The program's input on the page, as a JavaScript library linked into it (--js-library): the page's own
// listeners, calling the program's functions in shell_web.cpp, which feed the callbacks the desktop's GLFW
// calls. The keys are read by position (KeyboardEvent.code), as GLFW's key tokens are on the desktop: the key
// at W's place on a US keyboard walks, whatever letter the layout gives it. Motion turns the view only while
// the pointer is locked to the canvas. The pointer is asked for on a click only (a browser refuses a request
// without one, with an error), and never on a device without a mouse, which the page says through
// Module.mazewalkNoMouse.
mergeInto(LibraryManager.library, {
  mazewalkListen__deps: ['$GLFW'],
  mazewalkListen: function() {
    var canvas = Module['canvas'];
    // emscripten's GLFW has key listeners of its own, which read keyCode (the letter) and hold Tab back from
    // the page: the program reads no key through GLFW, so they are taken off, and Tab goes through the
    // page's controls.
    window.removeEventListener('keydown', GLFW.onKeydown, true);
    window.removeEventListener('keypress', GLFW.onKeyPress, true);
    window.removeEventListener('keyup', GLFW.onKeyup, true);
    // KeyboardEvent.code -> GLFW_KEY_ token, for the keys the program polls.
    var keys = { 'KeyW': 87, 'KeyA': 65, 'KeyS': 83, 'KeyD': 68, 'Space': 32, 'KeyF': 70, 'KeyH': 72, 'KeyM': 77,
                 'Escape': 256 };
    var owned = function() { return document.pointerLockElement === canvas; };
    var taken = false;  // whether the pointer has moved since it became the walk's
    var onKey = function(down) {
      return function(event) {
        if (!(event.code in keys)) return;
        _mazewalkKeyChanged(keys[event.code], down);
        // SPACE would scroll the page; on a button or a link it is the control's own key.
        if (event.code === 'Space' && (event.target === document.body || event.target === canvas)) {
          event.preventDefault();
        }
      };
    };
    var listeners = [
      [window, 'keydown', onKey(1)],
      [window, 'keyup', onKey(0)],
      [window, 'blur', function() { _mazewalkKeysReleased(); }],
      // The first motion with the pointer taken only primes. It is told by the motion itself: a browser may
      // deliver motion under the new lock before it tells of the lock.
      [document, 'pointerlockchange', function() { if (!owned()) taken = false; }],
      [canvas, 'mousemove', function(event) {
        // A motion of nothing turns nothing, and does not prime: Firefox sends one as it takes the pointer.
        if (!owned() || (event.movementX === 0 && event.movementY === 0)) return;
        if (!taken) _mazewalkPointerTaken();
        taken = true;
        _mazewalkPointerMoved(event.movementX, event.movementY);
      }],
      [canvas, 'wheel', function(event) {
        event.preventDefault();  // the wheel over the walk zooms it and does not scroll the page
        _mazewalkWheelTurned(event.deltaY, event.deltaMode, event.wheelDeltaY || 0);
      }],
      [canvas, 'click', function() {
        if (owned() || Module['mazewalkNoMouse']) return;
        // Chromium answers with a promise, refused when the lock was let go a moment before: the page goes on
        // saying "click to walk", and the next click asks again.
        var asked = canvas.requestPointerLock();
        if (asked && asked.catch) asked.catch(function() {});
      }],
    ];
    for (var i = 0; i < listeners.length; ++i) {
      // Not passive: the wheel's listener keeps the page from scrolling.
      listeners[i][0].addEventListener(listeners[i][1], listeners[i][2], { passive: false });
    }
    Module['mazewalkListeners'] = listeners;
  },
  mazewalkStopListening: function() {
    var listeners = Module['mazewalkListeners'] || [];
    for (var i = 0; i < listeners.length; ++i) listeners[i][0].removeEventListener(listeners[i][1], listeners[i][2]);
  },
});
