// JavaScript helpers linked into the browser build.
mergeInto(LibraryManager.library, {
  // SDL's audio for the browser calls these: autoResumeAudioContext wakes the audio context
  // at the page's first tap or key, as browsers allow sound only after a gesture.
  legion_web_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  legion_web_helpers: function () {},
});
