// The figures of a Lighthouse report (JSON) that the page is held to: performance 95 or more, a
// layout shift under 0.1, no text under 12 CSS px.
import fs from 'node:fs';

const report = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const audit = (id) => report.audits[id];
const score = (id) => Math.round(report.categories[id].score * 100);
console.log(`Lighthouse ${report.lighthouseVersion}, ${report.configSettings.formFactor}, ` +
            `${report.environment.hostUserAgent.match(/Chrome\/[\d.]+/)[0]}`);
console.log(`performance ${score('performance')} (goal >= 95), accessibility ` +
            `${score('accessibility')}, best practices ${score('best-practices')}, ` +
            `SEO ${score('seo')}`);
console.log(`cumulative layout shift ${audit('cumulative-layout-shift').numericValue.toFixed(3)} ` +
            '(goal < 0.1)');
for (const id of ['first-contentful-paint', 'largest-contentful-paint', 'speed-index',
                  'total-blocking-time'])
  console.log(`${audit(id).title}: ${audit(id).displayValue}`);
// Its rows name the style of each size of text under 12 px, and then the rest, 12 px or more.
const small = (audit('font-size').details?.items || [])
  .filter((i) => !String(i.fontSize).startsWith('\u2265'));
console.log(`legible text: ${audit('font-size').displayValue} (goal 100 %)` +
            small.map((i) => `\n  ${i.selector || 'other'}: ${i.fontSize}, ${i.coverage}`)
              .join(''));
