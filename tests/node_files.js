// Tests under node see the build machine's files directly (NODERAWFS). With
// ASYNCIFY, this emscripten's fsync looks for the file's mount, which such
// files lack, and throws: they are synced through node instead.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ['$FS'],
  fd_sync: function (fd) {
    const stream = FS.getStream(fd);
    if (!stream) return 8;  // EBADF
    try {
      require('fs').fsyncSync(stream.nfd);
      return 0;
    } catch (e) {
      return 29;  // EIO
    }
  },
});
