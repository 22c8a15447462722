// Debian's chromium, headless, as the web test and the frame-rate measure start it.
'use strict';

const {chromium} = require('playwright-core');

// SwiftShader gives WebGL without a GPU; Playwright itself passes --no-sandbox
// (its default), which Chromium needs when it runs as root.
function launchBrowser(extraArgs = []) {
  return chromium.launch({
    executablePath: process.env.VORN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio', ...extraArgs],
  });
}

module.exports = {launchBrowser};
