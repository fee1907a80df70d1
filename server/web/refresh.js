// Reloads a list that changes by itself (stakes waiting for a trader) every data-refresh seconds, but
// never while someone is typing into one of its forms.
(function () {
    var seconds = Number(document.body.getAttribute("data-refresh"));
    if (!seconds)
        return;
    setInterval(function () {
        var active = document.activeElement;
        if (active && /^(INPUT|SELECT|TEXTAREA)$/.test(active.tagName))
            return;
        window.location.reload();
    }, seconds * 1000);
})();
