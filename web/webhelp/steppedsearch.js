// A MiniSearch search over many documents, taken a run of documents at a time so that no
// step holds the page for long. Each step scores only its own documents (boostDocument
// is 0 for the others) while the counts behind the scores stay those of every document,
// so every document gets the score one search over all of them gives it.

const byScore = (a, b) => b.score - a.score;

// The best `limit` results of mini.search(text, options). docOf(id) is a document's
// number; docs lists the numbers of the documents mini holds. pause() runs between steps.
export async function searchInSteps(mini, text, options, { docs, docOf, step, limit, pause }) {
  const sorted = Float64Array.from(docs).sort();
  let best = [];
  for (let at = 0; at < sorted.length; at += step) {
    const first = sorted[at];
    const last = sorted[Math.min(at + step, sorted.length) - 1];
    const inStep = (id) => {
      const doc = docOf(id);
      return doc >= first && doc <= last ? 1 : 0;
    };
    const found = mini.search(text, { ...options, boostDocument: inStep });
    // Stable: among equal scores the earlier step keeps its place.
    best = best.concat(found.slice(0, limit)).sort(byScore).slice(0, limit);
    if (at + step < sorted.length) await pause();
  }
  return best;
}
