// The lesson in the page's address: "#wpx=" and then the stage file's bytes,
// exactly as on disk (code page 949, CR LF), in base64url (RFC 4648 section
// 5, without padding). Copying the address shares the lesson as it stands.
//
// A page opened with such an address writes the lesson into the program's
// files and names it as the program's first argument, so the program plays
// and edits it through the same reader as any file. After each save of the
// lesson in play, and whenever the program opens another one, the address
// holds it again. Ctrl+S downloads it as a .wpx file.
Module.sky = Module.sky || {};
Module.sky.lesson = (function () {
  const kPrefix = '#wpx=';
  // Larger lessons are refused: no stage file comes near this, and an
  // address this long is already more than some programs pass on whole.
  const kMaxBytes = 64 * 1024;
  const kMaxCharacters = Math.ceil((kMaxBytes * 4) / 3);
  const kFolder = '/lesson';
  const kFile = kFolder + '/lesson.wpx';
  const kExtension = '.wpx';
  const kKeepDownloadUrlMs = 60 * 1000;
  const kAlphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  const kTooBigText =
    '주소에 담긴 수업이 너무 커서 열 수 없어요. 주소로는 64 kB까지의 수업만 열 수 있어요. ' +
    '저장되어 있던 수업으로 시작할게요.';
  const kBrokenText =
    '주소에 담긴 수업이 망가져 있어서 열 수 없어요. 주소가 잘리거나 바뀌지 않았는지 확인해 주세요. ' +
    '저장되어 있던 수업으로 시작할게요.';

  const kValues = new Map([...kAlphabet].map((character, value) => [character, value]));

  // The bytes of base64url text, or null when it is none: a character
  // outside the alphabet, padding, a length no bytes give, or bits left over
  // that are not zero.
  function decode(text) {
    if (text.length % 4 === 1) return null;
    const bytes = new Uint8Array(Math.floor((text.length * 3) / 4));
    let at = 0;
    let bits = 0;
    let value = 0;
    for (const character of text) {
      const digit = kValues.get(character);
      if (digit === undefined) return null;
      value = (value << 6) | digit;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        bytes[at++] = (value >> bits) & 0xff;
        value &= (1 << bits) - 1;
      }
    }
    return value === 0 ? bytes : null;
  }

  function encode(bytes) {
    const out = [];
    for (let i = 0; i < bytes.length; i += 3) {
      const left = bytes.length - i;
      const group = (bytes[i] << 16) | ((left > 1 ? bytes[i + 1] : 0) << 8) | (left > 2 ? bytes[i + 2] : 0);
      const digits = left >= 3 ? 4 : left + 1;
      for (let d = 0; d < digits; ++d) out.push(kAlphabet[(group >> (18 - 6 * d)) & 63]);
    }
    return out.join('');
  }

  // What an address's fragment (location.hash) holds: null when no lesson,
  // { bytes } for a lesson, { problem } with the user's text when it is refused.
  function fromFragment(fragment) {
    if (!fragment.startsWith(kPrefix)) return null;
    const text = fragment.slice(kPrefix.length);
    if (text.length > kMaxCharacters) return { problem: kTooBigText };
    const bytes = decode(text);
    if (bytes === null || bytes.length === 0) return { problem: kBrokenText };
    if (bytes.length > kMaxBytes) return { problem: kTooBigText };
    return { bytes };
  }

  // The fragment that holds bytes, or '' when the address cannot hold them.
  function fragmentOf(bytes) {
    if (bytes.length === 0 || bytes.length > kMaxBytes) return '';
    return kPrefix + encode(bytes);
  }

  // The name a download of file gets: its own, as a stage file.
  function downloadName(file) {
    const name = file.slice(file.lastIndexOf('/') + 1) || 'lesson';
    if (name.toLowerCase().endsWith(kExtension)) return name;
    const dot = name.lastIndexOf('.');
    return (dot > 0 ? name.slice(0, dot) : name) + kExtension;
  }

  const lesson = { decode, encode, fromFragment, fragmentOf, downloadName, file: kFile };
  if (typeof window === 'undefined' || typeof location === 'undefined') return lesson;

  // --- The page ---
  const found = fromFragment(location.hash);
  const startedWithLesson = Boolean(found && found.bytes);
  let documentFile = null; // the lesson the program plays
  let shownFirst = false;

  function setFragment(fragment) {
    history.replaceState(history.state, '', location.pathname + location.search + fragment);
  }

  function showInAddress(file) {
    let bytes;
    try {
      bytes = FS.readFile(file);
    } catch (error) {
      console.warn('skyjump: cannot read the lesson for the address:', file, String(error));
      return;
    }
    setFragment(fragmentOf(bytes));
  }

  function samePath(a, b) {
    return a !== null && b !== null && PATH.normalize(a) === PATH.normalize(b);
  }

  if (startedWithLesson) {
    Module.arguments = [kFile].concat(Module.arguments || []);
  }

  Module.preRun = (Module.preRun || []).concat([
    function () {
      // By now every script of the page is in, whatever their order.
      if (found && found.problem) Module.sky.notify(found.problem);
      if (startedWithLesson) {
        FS.mkdirTree(kFolder);
        FS.writeFile(kFile, found.bytes);
      }
      Module.sky.storage.onSaved.push((file) => {
        if (samePath(file, documentFile)) showInAddress(file);
      });
    },
  ]);

  // The program names the lesson it plays: at start, and after opening or
  // dropping one. The stored lesson it starts with keeps the address clean.
  Module.sky.onDocument = function (file) {
    documentFile = file;
    const first = !shownFirst;
    shownFirst = true;
    if (first && !startedWithLesson) {
      // A refused lesson leaves the address too: a reload would only refuse it again.
      if (location.hash.startsWith(kPrefix)) setFragment('');
    } else {
      showInAddress(file);
    }
  };

  lesson.download = function () {
    if (documentFile === null) return;
    const blob = new Blob([FS.readFile(documentFile)], { type: 'application/octet-stream' });
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = downloadName(documentFile);
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
    // Some browsers read the file only after click() returned.
    setTimeout(() => URL.revokeObjectURL(url), kKeepDownloadUrlMs);
  };
  lesson.documentFile = () => documentFile;

  // Ctrl+S (Cmd+S on a Mac) keeps the lesson as a file, whatever has the focus.
  document.addEventListener(
    'keydown',
    (event) => {
      const command = event.ctrlKey || event.metaKey;
      // The key's place, not its letter: with Korean input S types ㄴ.
      if (!command || event.altKey || event.shiftKey || event.code !== 'KeyS') return;
      event.preventDefault();
      lesson.download();
    },
    true
  );

  // Another lesson pasted into this tab's address changes only the fragment,
  // which loads nothing: start again with it.
  window.addEventListener('hashchange', () => {
    if (fromFragment(location.hash) !== null) location.reload();
  });

  return lesson;
})();
