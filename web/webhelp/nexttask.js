// Lets the browser paint and take input between two steps of a long job. scheduler.yield
// resumes first and without the few milliseconds browsers add to a chain of timeouts.
export const nextTask = () =>
  globalThis.scheduler?.yield ? globalThis.scheduler.yield() : new Promise((resolve) => setTimeout(resolve, 0));
