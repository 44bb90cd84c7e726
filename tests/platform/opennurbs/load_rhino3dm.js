// rhino3dm (openNURBS compiled to WebAssembly), or a clear message and exit
// status 1 where it is not installed.
'use strict';

module.exports = function loadRhino3dm() {
  try {
    return require('rhino3dm');
  } catch (e) {
    console.error('rhino3dm is not installed: run "npm install --prefix tests/peer" in the source tree');
    process.exit(1);
  }
};
