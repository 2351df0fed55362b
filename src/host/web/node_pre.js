// The node build runs as a program of the host: its environment is the
// process's own (emscripten otherwise gives a program a made-up one).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  for (var name in ENV) delete ENV[name];
  Object.assign(ENV, process.env);
});
