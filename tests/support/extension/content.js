const form = document.querySelector("form");

if (form) {
  chrome.runtime.sendMessage("fill").then(({ username, password }) => {
    form.elements.username.value = username;
    form.elements.password.value = password;
    form.submit();
  });
}
