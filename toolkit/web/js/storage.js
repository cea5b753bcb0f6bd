// The user's folder in the browser's own storage (IndexedDB).
//
// While the program runs, the folder's files live in the in-memory file
// system; this file copies them to and from IndexedDB, in the layout of
// emscripten's IDBFS (a database named after the folder, one entry a path).
// It reads the folder in before main runs; the program's file calls
// (toolkit/web/files.cpp) take a Web Lock, read the folder in again so that
// another tab's save is seen, and write it out after each change. A save
// tells the other tabs, which read the folder in at once.
//
// The folder is no IDBFS mount: IDBFS writes out on every fsync, outside any
// lock, and never reports an aborted transaction (storage full), so a refused
// save would wait forever.
//
// Hooks for tests: `Module.sky.storage.failNextSave = 'QuotaExceededError'`
// makes the next write to IndexedDB fail with that error name;
// `Module.sky.storage.readStored(path)` gives the bytes IndexedDB holds for a
// file (a Uint8Array, or null); `Module.sky.storage.ready` settles once the
// folder has been read in at start.
Module.sky = Module.sky || {};

// The program's title, as its own windows carry it.
Module.sky.programTitle = '새싹 점프';

// Shows a message once the page can show one; the console where it cannot.
Module.sky.notify = function (text) {
  const show = () => {
    if (Module.sky.showNotice) {
      Module.sky.showNotice(Module.sky.programTitle, text);
    } else {
      console.warn(text);
    }
  };
  if (typeof document === 'undefined' || document.readyState === 'complete') {
    setTimeout(show, 0);
  } else {
    window.addEventListener('load', show, { once: true });
  }
};

Module.sky.storage = (function () {
  const kFolder = '/home/web_user/.local/share/skyjump';
  // IDBFS's database layout: named after the mount point, one store of
  // entries keyed by path, an index on their time.
  const kDatabaseVersion = 21;
  const kStoreName = 'FILE_DATA';
  const kTimeIndex = 'timestamp';
  // One lock for the whole folder: a write sends all of it, so it must have
  // read all of it in first.
  const kFolderLock = 'skyjump-stage';
  const kChannelName = 'skyjump-stage';
  const kFileLockPrefix = 'skyjump-file:';
  const kNoLocalStorageText =
    '이 브라우저에는 수업을 저장해 둘 수 없어요. 고친 내용은 이 페이지를 닫으면 사라져요.';

  // Problems as files.cpp counts them.
  const kProblemNone = 0;
  const kProblemNoSpace = 1;
  const kProblemOther = 2;

  const storage = {
    folder: kFolder,
    persistent: false, // whether IndexedDB holds the folder
    failNextSave: null,
    ready: null,
    onSaved: [], // functions called with each written file's path
  };

  let database = null;
  let channel = null;
  let lastProblem = '';
  let nextLockId = 1;
  const heldLocks = new Map(); // id -> { name, release }
  const localQueues = new Map(); // lock name -> the last holder's promise

  function isInFolder(path) {
    return path === kFolder || path.startsWith(kFolder + '/');
  }

  function isStored(path) {
    return storage.persistent && isInFolder(path);
  }

  function lockName(path) {
    return isInFolder(path) ? kFolderLock : kFileLockPrefix + path;
  }

  // Resolves to the lock's release function once it is granted. Without Web
  // Locks (an insecure origin, node) only this page's holders wait.
  function acquire(name) {
    if (typeof navigator !== 'undefined' && navigator.locks) {
      return new Promise((granted, failed) => {
        navigator.locks
          .request(name, () => new Promise((release) => granted(release)))
          .catch(failed);
      });
    }
    const previous = localQueues.get(name) || Promise.resolve();
    let release;
    const held = new Promise((resolve) => (release = resolve));
    const mine = previous.then(() => held);
    localQueues.set(name, mine);
    mine.then(() => {
      if (localQueues.get(name) === mine) localQueues.delete(name);
    });
    return previous.then(() => release);
  }

  function request(operation) {
    return new Promise((resolve, reject) => {
      operation.onsuccess = () => resolve(operation.result);
      operation.onerror = () => reject(operation.error);
    });
  }

  function finished(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      // A failed request aborts the transaction too, and comes here with its error.
      transaction.onabort = () => reject(transaction.error || new Error('transaction aborted'));
    });
  }

  // IDBFS keeps an entry's time as a Date.
  function timeOf(entry) {
    return new Date(entry.timestamp).getTime();
  }

  function openDatabase() {
    if (typeof indexedDB === 'undefined') {
      return Promise.reject(new Error('no IndexedDB'));
    }
    const opening = indexedDB.open(kFolder, kDatabaseVersion);
    opening.onupgradeneeded = () => {
      const db = opening.result;
      const store = db.objectStoreNames.contains(kStoreName)
        ? opening.transaction.objectStore(kStoreName)
        : db.createObjectStore(kStoreName);
      if (!store.indexNames.contains(kTimeIndex)) {
        store.createIndex(kTimeIndex, kTimeIndex, { unique: false });
      }
    };
    return request(opening).then((db) => {
      // Another version elsewhere (or the user clearing the site's data) closes
      // this connection; the next use opens a new one.
      db.onversionchange = () => {
        db.close();
        database = null;
      };
      db.onclose = () => {
        database = null;
      };
      return db;
    });
  }

  async function connection() {
    if (!database) database = await openDatabase();
    return database;
  }

  // The folder's entries in memory: path -> modification time (ms).
  function localTimes() {
    const times = new Map();
    const pending = [kFolder];
    while (pending.length) {
      const folder = pending.pop();
      for (const name of FS.readdir(folder)) {
        if (name === '.' || name === '..') continue;
        const path = folder + '/' + name;
        const stat = FS.stat(path);
        if (FS.isDir(stat.mode)) pending.push(path);
        if (FS.isDir(stat.mode) || FS.isFile(stat.mode)) times.set(path, stat.mtime.getTime());
      }
    }
    return times;
  }

  // Copies in every entry IndexedDB holds that memory lacks or holds at
  // another time. Nothing is removed: a file that only memory has (the copy of
  // the shipped lesson, made before its first save) stays.
  async function readIn() {
    const transaction = (await connection()).transaction([kStoreName], 'readonly');
    const store = transaction.objectStore(kStoreName);
    const read = await Promise.all([
      request(store.getAll()),
      request(store.getAllKeys()),
      finished(transaction),
    ]);
    const entries = read[0];
    const keys = read[1];
    const local = localTimes();
    const changed = keys
      .map((path, i) => ({ path, entry: entries[i], time: timeOf(entries[i]) }))
      .filter((change) => local.get(change.path) !== change.time)
      .sort((a, b) => (a.path < b.path ? -1 : 1)); // folders before what they hold
    for (const change of changed) {
      const path = change.path;
      const entry = change.entry;
      const time = change.time;
      if (FS.isDir(entry.mode)) {
        FS.mkdirTree(path, entry.mode);
      } else if (FS.isFile(entry.mode)) {
        FS.writeFile(path, entry.contents, { canOwn: true });
      } else {
        continue;
      }
      FS.chmod(path, entry.mode);
      FS.utime(path, time, time);
    }
  }

  // Makes IndexedDB hold the folder as memory has it, in one transaction:
  // all of it is written, or none.
  async function writeOut() {
    if (storage.failNextSave) {
      const name = storage.failNextSave;
      storage.failNextSave = null;
      throw new DOMException('Simulated failure (' + name + ')', name);
    }
    const db = await connection();
    const local = localTimes();
    const transaction = db.transaction([kStoreName], 'readwrite');
    const done = finished(transaction);
    const store = transaction.objectStore(kStoreName);
    const storedTimes = new Map();
    const cursor = store.index(kTimeIndex).openKeyCursor();
    cursor.onsuccess = () => {
      const at = cursor.result;
      if (at) {
        storedTimes.set(at.primaryKey, new Date(at.key).getTime());
        at.continue();
        return;
      }
      // Still inside the transaction's last request: write now, before it commits.
      for (const path of local.keys()) {
        if (storedTimes.get(path) === local.get(path)) continue;
        const stat = FS.stat(path);
        const entry = { timestamp: stat.mtime, mode: stat.mode };
        if (FS.isFile(stat.mode)) entry.contents = FS.readFile(path);
        store.put(entry, path);
      }
      for (const path of storedTimes.keys()) {
        if (!local.has(path)) store.delete(path);
      }
    };
    await done;
  }

  function problemOf(error) {
    lastProblem = error && error.message ? error.message : String(error);
    if (error && error.name) lastProblem = error.name + ': ' + lastProblem;
    return error && error.name === 'QuotaExceededError' ? kProblemNoSpace : kProblemOther;
  }

  // Another tab saved: read its change in, under the lock, so this tab's next read shows it.
  async function followOtherTab() {
    const release = await acquire(kFolderLock);
    try {
      await readIn();
    } catch (error) {
      console.warn('skyjump: could not read the saved lessons in:', error);
    } finally {
      release();
    }
  }

  async function start() {
    try {
      await readIn();
      storage.persistent = true;
    } catch (error) {
      console.warn('skyjump: lessons are kept in memory only:', String(error));
      Module.sky.notify(kNoLocalStorageText);
      return;
    }
    if (typeof BroadcastChannel !== 'undefined') {
      channel = new BroadcastChannel(kChannelName);
      channel.onmessage = () => followOtherTab();
    }
  }

  // The calls files.cpp makes, each with a file's absolute path.

  // Resolves to a lock id (> 0) once this page holds path's lock and has read
  // the folder in, or to 0 when that failed (problemText says why).
  storage.lock = async function (path) {
    const name = lockName(path);
    let release;
    try {
      release = await acquire(name);
    } catch (error) {
      problemOf(error);
      return 0;
    }
    if (isStored(path)) {
      try {
        await readIn();
      } catch (error) {
        release();
        problemOf(error);
        return 0;
      }
    }
    const id = nextLockId++;
    heldLocks.set(id, { name, release });
    return id;
  };

  storage.unlock = function (id) {
    const held = heldLocks.get(id);
    if (!held) return;
    heldLocks.delete(id);
    held.release();
  };

  // Whether the program holds the lock that covers path.
  storage.holdsLock = function (path) {
    const name = lockName(path);
    for (const held of heldLocks.values()) {
      if (held.name === name) return true;
    }
    return false;
  };

  storage.isStored = isStored;

  // After path was written in memory: writes the folder out when it is
  // stored, then tells this page and the other tabs. Resolves to a problem
  // number (0: none); problemText says what the browser said.
  storage.written = async function (path) {
    if (isStored(path)) {
      try {
        await writeOut();
      } catch (error) {
        return problemOf(error);
      }
      if (channel) channel.postMessage({ saved: path });
    }
    for (const listener of storage.onSaved) {
      try {
        listener(path);
      } catch (error) {
        console.warn('skyjump: after saving', path, error);
      }
    }
    return kProblemNone;
  };

  storage.problemText = () => lastProblem;

  storage.readStored = async function (path) {
    const transaction = (await connection()).transaction([kStoreName], 'readonly');
    const entry = await request(transaction.objectStore(kStoreName).get(path));
    return entry && entry.contents ? new Uint8Array(entry.contents) : null;
  };

  Module.preRun = (Module.preRun || []).concat([
    function () {
      // Only a page keeps the folder. Under node (the unit tests) the file
      // system may be the build machine's own, which is no place for it.
      if (typeof window === 'undefined') {
        storage.ready = Promise.resolve();
        return;
      }
      FS.mkdirTree(kFolder);
      addRunDependency('skyjump-storage');
      storage.ready = start().finally(() => removeRunDependency('skyjump-storage'));
    },
  ]);

  return storage;
})();
