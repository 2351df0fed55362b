// The node build's files are the host's own (NODERAWFS): a sync goes to the
// host's file, where emscripten's own fd_sync, made for the browser's
// storage, would look for a mount that is not there.
mergeInto(LibraryManager.library, {
  fd_sync: function(fd) {
    var stream = SYSCALLS.getStreamFromFD(fd);
    if (stream.nfd !== undefined) {
      try {
        require('fs').fsyncSync(stream.nfd);
      } catch (e) {
        // A folder or a pipe may not take a sync; the data is written all the same.
      }
    }
    return 0;
  },
});
