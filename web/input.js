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
    // emscripten's GLFW listens, from glfwInit on, for keys (by keyCode, the letter, holding Tab back from
    // the page), the mouse (a button down calls setCapture, which Firefox warns of as deprecated), the
    // wheel, touches, drops and gamepads. The program reads none of it through GLFW: every one is taken off,
    // and Tab goes through the page's controls while the walk does not hold the pointer. The names are
    // emscripten's own; one a version does not have is skipped.
    var glfwListeners = [
      [window, 'gamepadconnected', 'onGamepadConnected'], [window, 'gamepaddisconnected', 'onGamepadDisconnected'],
      [window, 'keydown', 'onKeydown'], [window, 'keypress', 'onKeyPress'], [window, 'keyup', 'onKeyup'],
      [window, 'blur', 'onBlur'],
      [canvas, 'touchmove', 'onMousemove'], [canvas, 'touchstart', 'onMouseButtonDown'],
      [canvas, 'touchcancel', 'onMouseButtonUp'], [canvas, 'touchend', 'onMouseButtonUp'],
      [canvas, 'mousemove', 'onMousemove'], [canvas, 'mousedown', 'onMouseButtonDown'],
      [canvas, 'mouseup', 'onMouseButtonUp'], [canvas, 'wheel', 'onMouseWheel'], [canvas, 'mousewheel', 'onMouseWheel'],
      [canvas, 'mouseenter', 'onMouseenter'], [canvas, 'mouseleave', 'onMouseleave'], [canvas, 'drop', 'onDrop'],
      [canvas, 'dragover', 'onDragover'],
    ];
    for (var g = 0; g < glfwListeners.length; ++g) {
      var handler = GLFW[glfwListeners[g][2]];
      if (handler) glfwListeners[g][0].removeEventListener(glfwListeners[g][1], handler, true);
    }
    // The canvas's backing store at the screen's own pixels: 800x600 CSS pixels times devicePixelRatio (2 on
    // a dense screen, or a page zoomed to 200%), so the picture is drawn as sharp as the text beside it;
    // the program's viewport follows it. A change of the ratio (the window moved to another screen, a
    // zoom) is told by a media query on the ratio it had, asked anew after each change.
    var fitCanvas = function() {
      var ratio = window.devicePixelRatio || 1;
      var width = Math.round(800 * ratio), height = Math.round(600 * ratio);
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      return ratio;
    };
    var ratioQuery = null;
    var onRatioChanged = function() {
      ratioQuery.removeEventListener('change', onRatioChanged);
      watchRatio();
      _mazewalkCanvasResized(canvas.width, canvas.height);
    };
    // A zoom also resizes the window's CSS viewport; an engine that tells of it only so is heard too.
    var onResize = function() {
      var width = canvas.width, height = canvas.height;
      fitCanvas();
      if (canvas.width !== width || canvas.height !== height) onRatioChanged();
    };
    var watchRatio = function() {
      ratioQuery = matchMedia('(resolution: ' + fitCanvas() + 'dppx)');
      ratioQuery.addEventListener('change', onRatioChanged);
    };
    watchRatio();
    // KeyboardEvent.code -> GLFW_KEY_ token, for the keys the program polls.
    var keys = { 'KeyW': 87, 'KeyA': 65, 'KeyS': 83, 'KeyD': 68, 'Space': 32, 'KeyF': 70, 'KeyH': 72, 'KeyM': 77,
                 'Escape': 256 };
    // The keys that act on the page itself (move the focus, press a control, scroll): while the walk holds
    // the pointer they do nothing of that, and the focus stays on the view.
    var pageKeys = { 'Tab': 1, 'Space': 1, 'Enter': 1, 'NumpadEnter': 1, 'ArrowUp': 1, 'ArrowDown': 1,
                     'ArrowLeft': 1, 'ArrowRight': 1, 'PageUp': 1, 'PageDown': 1, 'Home': 1, 'End': 1 };
    var owned = function() { return document.pointerLockElement === canvas; };
    var taken = false;  // whether the pointer has moved since it became the walk's
    var escapeDown = false;  // WebKit hands the page the ESC that frees the pointer, and it ends the walk
    var onKey = function(down) {
      return function(event) {
        if (down && owned() && event.code in pageKeys) event.preventDefault();
        if (event.code === 'Escape') escapeDown = !!down;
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
      // No key-up comes for a key held as the page loses the focus, is hidden, or lets the pointer go.
      [window, 'blur', function() { _mazewalkKeysReleased(); }],
      [window, 'resize', onResize],
      [document, 'visibilitychange', function() { if (document.hidden) _mazewalkKeysReleased(); }],
      // The first motion with the pointer taken only primes. It is told by the motion itself: a browser may
      // deliver motion under the new lock before it tells of the lock.
      [document, 'pointerlockchange', function() {
        if (owned()) {
          canvas.focus({ preventScroll: true });  // keys go to the walk, not to a control focused before the click
          return;
        }
        taken = false;
        // Every key let go but an ESC the page was handed as it freed the pointer (WebKit's): the next frame
        // sees it and ends the walk, as the desktop's ESC does.
        _mazewalkKeysReleased();
        if (escapeDown) _mazewalkKeyChanged(keys['Escape'], 1);
      }],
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
    // Each frame, the backing store is put back to the ratio's size if anything else set it (Debian 13's
    // emscripten GLFW, HiDPI-aware, was seen to leave it at 800 x 600 after a zoom changed the ratio); the
    // program's viewport follows. Nothing is done in a frame where it already fits.
    Module['mazewalkKeepCanvasFitted'] = function() {
      var width = canvas.width, height = canvas.height;
      fitCanvas();
      if (canvas.width !== width || canvas.height !== height) _mazewalkCanvasResized(canvas.width, canvas.height);
    };
    Module['mazewalkStopWatchingRatio'] = function() { ratioQuery.removeEventListener('change', onRatioChanged); };
  },
  mazewalkKeepCanvasFitted: function() {
    if (Module['mazewalkKeepCanvasFitted']) Module['mazewalkKeepCanvasFitted']();
  },
  mazewalkStopListening: function() {
    var listeners = Module['mazewalkListeners'] || [];
    for (var i = 0; i < listeners.length; ++i) listeners[i][0].removeEventListener(listeners[i][1], listeners[i][2]);
    if (Module['mazewalkStopWatchingRatio']) Module['mazewalkStopWatchingRatio']();
  },
});
