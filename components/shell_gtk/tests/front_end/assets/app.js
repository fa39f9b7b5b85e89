// Shows the answer of "echo" and the last "ping" event, as the shell's tests expect.
const bridge = window.__DREVANE__;
bridge.listen('ping', (payload) => {
  document.getElementById('event').textContent = JSON.stringify(payload);
});
bridge.invoke('echo', { text: 'hello' }).then(
  (answer) => { document.getElementById('answer').textContent = JSON.stringify(answer); },
  (error) => { document.getElementById('answer').textContent = 'rejected: ' + JSON.stringify(error); },
);
