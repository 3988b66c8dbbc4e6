#!/bin/sh
# Round-trip overhead of TWebDriver against a bare libcurl loop and selenium-webdriver, all three on one
# ChromeDriver session attached to a headless Chromium (see webdriver_overhead_bench.cpp).
# Run from the repository root:  bench/webdriver_overhead.sh
# Environment: BUILD_DIR (an existing build folder to use as it is configured; by default build-bench is
# configured as a Release build of the benchmark alone), CALLS per client and command (default 2000),
# ROUNDS (default 10).
set -eu

BUILD_DIR=${BUILD_DIR:-}
CALLS=${CALLS:-2000}
ROUNDS=${ROUNDS:-10}
NODE_DIR=bench/.node

if [ ! -f bench/webdriver_overhead_bench.cpp ]; then
    echo "run this from the repository root" >&2
    exit 2
fi

# A folder of its own, so the options below never change the cache of the folder the tests build in.
if [ -z "$BUILD_DIR" ]; then
    BUILD_DIR=build-bench
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANE_BUILD_GUI=OFF -DZELVANE_BUILD_TESTS=OFF \
        -DZELVANE_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$BUILD_DIR" --target webdriver_overhead_bench -j2

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    echo "node and npm are needed for the selenium-webdriver side: run scripts/setup" >&2
    exit 2
fi
NODE=$(command -v node)
if [ ! -d "$NODE_DIR/node_modules/selenium-webdriver" ]; then
    npm install --silent --no-audit --no-fund --prefix "$NODE_DIR" selenium-webdriver
fi

# Client C: attaches to the session the C++ client opened, through the same driver URL, with the
# keep-alive agent selenium's own Chromium client uses. Warms up, then prints one timing a line.
cat > "$NODE_DIR/attach.js" <<'JS'
const http = require('http');
const { WebDriver, Session, Capabilities } = require('selenium-webdriver');
const shttp = require('selenium-webdriver/http');
const [driverUrl, sessionId, count] = process.argv.slice(2);
const n = Number(count);
(async () => {
  const client = new shttp.HttpClient(driverUrl, new http.Agent({ keepAlive: true }));
  const driver = new WebDriver(new Session(sessionId, new Capabilities()), new shttp.Executor(client));
  for (let i = 0; i < 50; i++) { await driver.getCurrentUrl(); await driver.executeScript('return 1'); }
  const lines = [];
  for (let i = 0; i < n; i++) {
    const t = process.hrtime.bigint();
    await driver.getCurrentUrl();
    lines.push('url ' + Number(process.hrtime.bigint() - t) / 1000);
  }
  for (let i = 0; i < n; i++) {
    const t = process.hrtime.bigint();
    const v = await driver.executeScript('return 1');
    if (v !== 1) throw new Error('unexpected script result ' + v);
    lines.push('script ' + Number(process.hrtime.bigint() - t) / 1000);
  }
  process.stdout.write(lines.join('\n') + '\n');
})().catch((e) => { console.log('error 0 ' + String(e).split('\n')[0]); process.exit(1); });
JS

"$BUILD_DIR/bin/webdriver_overhead_bench" --node "$NODE" --selenium-script "$PWD/$NODE_DIR/attach.js" \
    --calls "$CALLS" --rounds "$ROUNDS" --memory-commands 10000
