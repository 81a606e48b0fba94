
// ---- The reference's own search, added to Doxygen's search.js when the reference is built.
// Doxygen's box matches a name from its beginning only; this one finds each word typed
// anywhere in the names, the summaries and the titles of the pages (search/words.js, made with
// the reference: nothing is fetched). The other choices of the box's menu keep Doxygen's
// search by name.

// Shows the rows of the results page whose text holds every word of query; true if any does.
function tdapiShowMatches(query) {
  var words = query.toLowerCase().split(/\s+/).filter(function (word) { return word != ""; });
  var matches = 0;
  for (var e = 0; e < tdapiSearchText.length; e++) {
    var row = document.getElementById("SR_" + searchData[e][0]);
    var found = words.length > 0;
    for (var w = 0; w < words.length && found; w++) {
      found = tdapiSearchText[e].indexOf(words[w]) >= 0;
    }
    row.style.display = found ? "block" : "none";
    if (found) matches++;
  }
  document.getElementById("Searching").style.display = "none";
  document.getElementById("NoMatches").style.display = matches == 0 ? "block" : "none";
  return matches > 0;
}

if (typeof SearchBox == "function") {
  var tdapiDoxygenSearchBox = SearchBox;
  SearchBox = function (name, resultsPath, label, extension) {
    tdapiDoxygenSearchBox.call(this, name, resultsPath, label, extension);
    var doxygenSearch = this.Search;
    this.Search = function () {
      doxygenSearch.call(this);
      if (this.searchIndex != 0) return;
      var term = this.DOMSearchField().value.replace(/^ +/, "");
      this.lastResultsPage = this.resultsPath + "/words" + this.extension;
      window.frames.MSearchResults.location =
          this.lastResultsPage + "?" + encodeURIComponent(term);
    };
  };
}
