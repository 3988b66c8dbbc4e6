// Injected into every page and frame while recording. It reports what the user did through the
// binding __zelvaneRecord as JSON: clicks and committed field values, each with the element's locators
// worked out here, where the document is. Only events the user made (isTrusted) are reported.
(function () {
  // Marked on the document, not the window: a frame's first document hands its window on to the
  // document that replaces it, and the listeners below belong to the document.
  if (document.__zelvaneRecorderInstalled) return;
  document.__zelvaneRecorderInstalled = true;
  // The binding is looked up at each call: when a frame's window passes to its next document the
  // browser puts the binding in again, possibly after this script ran.
  function send(text) {
    var binding = window.__zelvaneRecord;
    if (typeof binding !== 'function') {
      try {
        binding = window.top.__zelvaneRecord;
      } catch (e) {}
    }
    if (typeof binding === 'function') binding(text);
  }

  function count(doc, xpath) {
    try {
      return doc.evaluate('count(' + xpath + ')', doc, null, XPathResult.NUMBER_TYPE, null).numberValue;
    } catch (e) {
      return 0;
    }
  }
  // An XPath string literal for any text (concat() when it holds both quote kinds).
  function literal(text) {
    if (text.indexOf("'") < 0) return "'" + text + "'";
    if (text.indexOf('"') < 0) return '"' + text + '"';
    return "concat('" + text.split("'").join("', \"'\", '") + "')";
  }
  function idUnique(el) {
    return !!el.id && count(el.ownerDocument, '//*[@id=' + literal(el.id) + ']') === 1;
  }
  function step(el) {
    var tag = el.localName;
    var same = 0, index = 0;
    for (var s = el.parentNode ? el.parentNode.firstElementChild : el; s; s = s.nextElementSibling) {
      if (s.localName === tag) {
        same++;
        if (s === el) index = same;
      }
    }
    return same > 1 ? tag + '[' + index + ']' : tag;
  }
  // A short XPath unique in the element's document: by name attribute when that is unique, else the
  // path from the nearest ancestor with a unique id (or from the root).
  function xpathOf(el) {
    var doc = el.ownerDocument;
    var name = el.getAttribute && el.getAttribute('name');
    if (name) {
      var byName = '//' + el.localName + '[@name=' + literal(name) + ']';
      if (count(doc, byName) === 1) return byName;
    }
    var parts = [];
    for (var n = el; n && n.nodeType === 1; n = n.parentNode) {
      if (n !== el && idUnique(n)) return '//*[@id=' + literal(n.id) + ']/' + parts.join('/');
      parts.unshift(step(n));
    }
    return '/' + parts.join('/');
  }
  function linkText(a) {
    return (a.innerText || a.textContent || '').replace(/\s+/g, ' ').trim();
  }
  function linkTextUnique(a, text) {
    if (!text) return false;
    var links = a.ownerDocument.getElementsByTagName('a'), same = 0;
    for (var i = 0; i < links.length; i++)
      if (linkText(links[i]) === text) same++;
    return same === 1;
  }
  // The frames from the top document down to this one. cut when a frame on the way is of another site:
  // the path then starts below it, and the recording session, which attached to that frame, knows the rest.
  function framePath() {
    var path = [];
    try {
      for (var w = window; w !== w.parent; w = w.parent) {
        var f = w.frameElement;
        if (!f) return {path: path, cut: true};
        path.unshift({id: f.id || '', idUnique: idUnique(f)});
      }
    } catch (e) {
      return {path: path, cut: true};
    }
    return {path: path, cut: false};
  }
  function describe(el) {
    var frames = framePath();
    var info = {
      tag: el.localName,
      type: (el.getAttribute('type') || '').toLowerCase(),
      id: el.id || '',
      idUnique: idUnique(el),
      xpath: xpathOf(el),
      frames: frames.cut ? null : frames.path
    };
    if (frames.cut) info.framesInside = frames.path;
    if (el.localName === 'a') {
      info.linkText = linkText(el);
      info.linkTextUnique = linkTextUnique(el, info.linkText);
    }
    return info;
  }
  function report(kind, el, extra) {
    var message = describe(el);
    message.kind = kind;
    for (var k in extra) message[k] = extra[k];
    try {
      send(JSON.stringify(message));
    } catch (e) {}
  }
  function isField(el) {
    if (!el || !el.localName) return false;
    if (el.localName === 'textarea') return true;
    if (el.localName !== 'input') return false;
    var t = (el.getAttribute('type') || 'text').toLowerCase();
    return ['button', 'submit', 'reset', 'checkbox', 'radio', 'file', 'image', 'hidden', 'range', 'color'].indexOf(t) < 0;
  }
  function isPassword(el) {
    return el.localName === 'input' && (el.getAttribute('type') || '').toLowerCase() === 'password';
  }
  // Enter in a field submits its form with a click on the default button that the browser makes itself
  // (detail 0); that click must not become a step of its own.
  var enterAt = 0;
  var committed = new WeakMap();

  document.addEventListener('click', function (e) {
    if (!e.isTrusted) return;
    if (e.detail === 0 && Date.now() - enterAt < 1000) return;
    var el = e.target;
    if (!el || el.nodeType !== 1) return;
    // An XPath without prefixes names HTML elements only: a click on an icon (SVG) is the HTML element's.
    while (el.namespaceURI !== 'http://www.w3.org/1999/xhtml' && el.parentElement) el = el.parentElement;
    var link = el.closest ? el.closest('a') : null;
    report('click', link || el, {});
  }, true);

  document.addEventListener('keydown', function (e) {
    if (!e.isTrusted || e.key !== 'Enter' || !isField(e.target) || e.target.localName === 'textarea') return;
    enterAt = Date.now();
    var el = e.target;
    committed.set(el, el.value);
    report('enter', el, isPassword(el) ? {password: true} : {value: el.value});
  }, true);

  // A frame of another site is out of this document's reach. When the user's focus moves into one, that
  // is reported (once each time); the session drops the report for a frame it records through the
  // frame's own target, and otherwise the steps taken in there are not lost without a word. Guarded on
  // the window, which a frame's first document hands on to the next.
  if (!window.__zelvaneFrameWatch) {
    window.__zelvaneFrameWatch = true;
    window.addEventListener('blur', function (e) {
      if (!e.isTrusted || e.target !== window) return;
      setTimeout(function () {
        var el = document.activeElement;
        if (!el || (el.localName !== 'iframe' && el.localName !== 'frame')) return;
        var reachable = false;
        try {
          reachable = !!el.contentDocument;
        } catch (err) {}
        if (!reachable) report('otherSiteFrame', el, {});
      }, 0);
    });
  }

  document.addEventListener('change', function (e) {
    if (!e.isTrusted || !isField(e.target)) return;
    var el = e.target;
    if (committed.get(el) === el.value) return; // already reported with its Enter
    committed.set(el, el.value);
    report('change', el, isPassword(el) ? {password: true} : {value: el.value});
  }, true);
})();
