// The page's frame rate in headless Chromium over ten seconds of play (the won
// tape in real time), beside the browser's own animation frames:
//   node frame_rate.js SITE_URL    prints {"game_fps": ..., "page_fps": ...}
'use strict';

const {launchBrowser} = require('./browser');

const MEASURE_MS = 10000;

async function main() {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage({viewport: {width: 1000, height: 600}});
    await page.goto(process.argv[2] + '?replay=victoire');
    await page.waitForFunction(() => window.vorn.error || window.vorn.ticks() > 100, null, {timeout: 60000});
    const result = await page.evaluate((ms) => new Promise((resolve) => {
      let animationFrames = 0;
      const count = () => {
        animationFrames++;
        requestAnimationFrame(count);
      };
      requestAnimationFrame(count);
      const frames0 = window.vorn.frames();
      const t0 = performance.now();
      setTimeout(() => {
        const seconds = (performance.now() - t0) / 1000;
        resolve({game_fps: (window.vorn.frames() - frames0) / seconds, page_fps: animationFrames / seconds,
                 error: window.vorn.error});
      }, ms);
    }), MEASURE_MS);
    console.log(JSON.stringify(result));
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e.stack || e);
  process.exit(1);
});
